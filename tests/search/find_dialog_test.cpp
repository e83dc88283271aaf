// The find and replace dialog on the real editing area: its window, its three routines, the find
// mark as it is painted, and several dialogs at once.
#include "search/find_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <random>
#include <string>
#include <vector>

#include "core/appearance/highlight_scan.h"
#include "core/search/matching.h"
#include "editor/scintilla.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

// The document with the stretch [begin, end) in brackets, or the document alone when it is empty.
std::string bracketed(TextArea& area, Pos begin, Pos end) {
    std::string s = area.text();
    if (begin >= end) return s;
    s.insert(std::size_t(end), "]");
    s.insert(std::size_t(begin), "[");
    return s;
}
std::string selection(TextArea& area) {
    return bracketed(area, area.selection_start(), area.selection_end());
}
std::string mark(TextArea& area) {
    const auto m = area.find_mark();
    return bracketed(area, m.begin, m.end);
}

QPushButton* button(FindDialog& d, const char* caption) {
    for (auto* b : d.btn_frame->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption)) return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

QList<QWidget*> open_dialogs() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Поиск и замена")) out << w;
    return out;
}

struct Dialog {
    EditorFixture& f;
    FindDialog* d;
    explicit Dialog(EditorFixture& fixture)
        : f(fixture), d(SkerrinInternals::open_find_dialog(fixture.app())) {
        f.settle();
    }
    void search(const char* text, const char* replacement = "") {
        d->find_entry->setText(QString::fromUtf8(text));
        d->replace_entry->setText(QString::fromUtf8(replacement));
    }
    void press(const char* caption) {
        button(*d, caption)->click();
        f.settle();
    }
};

TEST(FindDialog, OpensAsASmallFixedWindowOverTheMainWindow) {
    EditorFixture f;
    Dialog dlg(f);
    QWidget* w = dlg.d->dialog;
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    EXPECT_EQ(qobject_cast<QDialog*>(w), nullptr);  // no Enter or Escape of its own
    EXPECT_EQ(w->parentWidget(), &f.window());
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), f.window().windowHandle());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Поиск и замена"));
    EXPECT_EQ(w->size(), QSize(380, 150));
    EXPECT_EQ(w->minimumSize(), QSize(380, 150));
    EXPECT_EQ(w->maximumSize(), QSize(380, 150));
    EXPECT_EQ(QApplication::focusWidget() == nullptr ? w->focusWidget() : w->focusWidget(),
              dlg.d->find_entry);
    EXPECT_TRUE(dlg.d->find_entry->text().isEmpty());
    EXPECT_TRUE(dlg.d->replace_entry->text().isEmpty());
}

TEST(FindDialog, LaysOutTheGridWithItsMargins) {
    EditorFixture f;
    Dialog dlg(f);
    FindDialog& d = *dlg.d;
    auto labels = d.dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    QLabel* find_label = labels[0]->text() == QStringLiteral("Найти:") ? labels[0] : labels[1];
    QLabel* replace_label = find_label == labels[0] ? labels[1] : labels[0];
    EXPECT_EQ(replace_label->text(), QStringLiteral("Заменить на:"));
    auto in_dialog = [&](QWidget* w) { return QRect(w->mapTo(d.dialog, QPoint(0, 0)), w->size()); };
    const QRect fl = in_dialog(find_label), rl = in_dialog(replace_label);
    const QRect fe = in_dialog(d.find_entry), re = in_dialog(d.replace_entry);
    const QRect bf = in_dialog(d.btn_frame);
    // Column 0 is as wide as the longer label and its margins; both labels stand at its right.
    EXPECT_EQ(rl.x(), 10);
    EXPECT_EQ(fl.right(), rl.right());
    // Column 1 starts 10 pixels after it; both fields are centred in it, 10 pixels in.
    EXPECT_EQ(fe.x(), rl.right() + 1 + 10 + 10);
    EXPECT_EQ(re.x(), fe.x());
    // Rows: 10 pixels above and below the first, 5 around the second, 15 around the buttons.
    const int row0 = std::max(fl.height(), fe.height()) + 20;
    EXPECT_EQ(fe.y(), (row0 - fe.height()) / 2);
    const int row1 = std::max(rl.height(), re.height()) + 10;
    EXPECT_EQ(re.y(), row0 + (row1 - re.height()) / 2);
    EXPECT_EQ(bf.y(), row0 + row1 + 15);
    // The button row is centred under both columns.
    const int columns = fe.right() + 1 + 10;
    EXPECT_LE(std::abs(bf.center().x() - columns / 2), 1);
    // Everything fits in the window, leaving the rest empty at the right and the bottom.
    EXPECT_LE(columns, 380);
    EXPECT_LE(bf.bottom() + 1 + 15, 150);
    // The fields hold thirty average characters of their font.
    const int average = QFontMetrics(d.find_entry->font()).averageCharWidth();
    EXPECT_GE(d.find_entry->width(), 30 * average);
    EXPECT_LT(d.find_entry->width(), 31 * average + 30);
    EXPECT_EQ(d.replace_entry->width(), d.find_entry->width());
}

TEST(FindDialog, ButtonsInOrderWithFivePixelsEachSide) {
    EditorFixture f;
    Dialog dlg(f);
    FindDialog& d = *dlg.d;
    QPushButton* find = button(d, "Найти");
    QPushButton* replace = button(d, "Заменить");
    QPushButton* all = button(d, "Заменить всё");
    EXPECT_EQ(find->x(), 5);
    EXPECT_EQ(replace->x(), find->x() + find->width() + 10);
    EXPECT_EQ(all->x(), replace->x() + replace->width() + 10);
    EXPECT_EQ(d.btn_frame->width(), all->x() + all->width() + 5);
    const QFontMetrics fm(find->font());
    EXPECT_GE(find->width(), 10 * fm.averageCharWidth());
    EXPECT_EQ(replace->width(), find->width());
    EXPECT_GE(all->width(), 12 * fm.averageCharWidth());
    EXPECT_GT(all->width(), find->width());
    for (QPushButton* b : {find, replace, all})
        EXPECT_GT(b->width(), fm.horizontalAdvance(b->text())) << b->text().toStdString();
    // The keyboard focus moves through the fields and the buttons in that order.
    QWidget* w = d.find_entry;
    std::vector<QWidget*> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(w);
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{d.find_entry, d.replace_entry, find, replace, all}));
}

TEST(FindDialog, EnterAndEscapeDoNothing) {
    EditorFixture f;
    f.area().add_text("one two");
    Dialog dlg(f);
    dlg.search("two");
    QTest::keyClick(dlg.d->find_entry, Qt::Key_Return);
    QTest::keyClick(dlg.d->find_entry, Qt::Key_Escape);
    QTest::keyClick(button(*dlg.d, "Найти"), Qt::Key_Return);
    f.settle();
    EXPECT_EQ(selection(f.area()), "one two");
    EXPECT_TRUE(dlg.d->dialog->isVisible());
    EXPECT_TRUE(f.prompts.informations.isEmpty());
    // The fields keep their own editing keys.
    QTest::keyClick(dlg.d->find_entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dlg.d->find_entry, Qt::Key_Delete);
    EXPECT_TRUE(dlg.d->find_entry->text().isEmpty());
}

TEST(FindDialog, TheFocusStaysInTheDialogAfterAFind) {
    EditorFixture f;
    f.area().add_text("one two");
    Dialog dlg(f);
    dlg.d->dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.d->dialog));
    EXPECT_EQ(QApplication::focusWidget(), dlg.d->find_entry);
    QTest::keyClicks(dlg.d->find_entry, "two");
    dlg.press("Найти");
    EXPECT_EQ(selection(f.area()), "one [two]");
    EXPECT_EQ(QApplication::focusWidget(), dlg.d->find_entry);
    EXPECT_EQ(QApplication::activeWindow(), dlg.d->dialog);
}

TEST(FindDialog, EachCallOpensAFurtherDialog) {
    EditorFixture f;
    f.app().show_find_replace_dialog();
    f.app().show_find_replace_dialog();
    f.settle();
    EXPECT_EQ(open_dialogs().size(), 2);
}

struct FindRow {
    const char* name;
    const char* document;
    const char* search;
    std::vector<const char*> presses;  // the selection after each press of "Найти"
};

const FindRow find_rows[] = {
    {"two_in_other_cases",
     "Say HELLO, HeLLo",
     "hello",
     {"Say [HELLO], HeLLo", "Say HELLO, [HeLLo]"}},
    {"three_then_wrap",
     "cat Cat CAT",
     "cat",
     {"[cat] Cat CAT", "cat [Cat] CAT", "cat Cat [CAT]", "[cat] Cat CAT"}},
    {"overlapping", "aaaa", "aa", {"[aa]aa", "aa[aa]", "[aa]aa"}},
    {"only_match_stays_selected", "only one", "ONE", {"only [one]", "only [one]"}},
    {"cyrillic",
     "Мир, мир и МИР",
     "мИр",
     {"[Мир], мир и МИР", "Мир, [мир] и МИР", "Мир, мир и [МИР]"}},
    {"small_sigma_finds_capital", "ΟΔΟΣ οδος", "σ", {"ΟΔΟ[Σ] οδος", "ΟΔΟ[Σ] οδος"}},
    {"final_sigma_finds_only_itself", "ΟΔΟΣ οδος", "ς", {"ΟΔΟΣ οδο[ς]"}},
    {"greek_capitals", "οδος ΟΔΟΣ", "ΟΔΟΣ", {"οδος [ΟΔΟΣ]"}},
    {"leading_spaces_on_a_line", "line one\n  two\nthree", "  t", {"line one\n[  t]wo\nthree"}},
};

class FindPresses : public ::testing::TestWithParam<FindRow> {};

TEST_P(FindPresses, VisitMatchesLeftToRightAndWrapSilently) {
    const FindRow& row = GetParam();
    EditorFixture f;
    f.area().add_text(row.document);
    f.area().move_caret_and_show(0);
    Dialog dlg(f);
    dlg.search(row.search);
    for (const char* expected : row.presses) {
        dlg.press("Найти");
        EXPECT_EQ(selection(f.area()), expected);
        EXPECT_EQ(mark(f.area()), expected);
        EXPECT_EQ(f.area().caret(), f.area().selection_end());
    }
    EXPECT_TRUE(f.prompts.informations.isEmpty());
    EXPECT_EQ(f.area().text(), row.document);
}

INSTANTIATE_TEST_SUITE_P(Rows, FindPresses, ::testing::ValuesIn(find_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindDialog, SearchStartsAfterTheSelectionWhateverTheCursor) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("ab ab ab ab");
    Dialog dlg(f);
    dlg.search("AB");
    // Everything selected: nothing after it, so the first match of the document.
    area.select_and_show(0, area.length());
    dlg.press("Найти");
    EXPECT_EQ(selection(area), "[ab] ab ab ab");
    // A stretch selected by hand, the cursor at its start: the first match after its end.
    area.select_and_show(5, 3);
    dlg.press("Найти");
    EXPECT_EQ(selection(area), "ab ab [ab] ab");
    // Nothing selected, the cursor near the end: from the start.
    area.select_and_show(10, 10);
    dlg.press("Найти");
    EXPECT_EQ(selection(area), "[ab] ab ab ab");
    // A click in the text removes the selection, so the next find starts at the start again.
    dlg.press("Найти");
    const QRect r = area.widget()->viewport()->rect();
    QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, QPoint(r.width() - 5, 3));
    f.settle();
    ASSERT_TRUE(area.selection_empty());
    dlg.press("Найти");
    EXPECT_EQ(selection(area), "[ab] ab ab ab");
}

TEST(FindDialog, FindsAndReplacesAcrossTheBufferGap) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("hello world, hello world");
    // An edit moves the component's gap to it: here into the middle of the first "world".
    area.insert_text(8, "X");
    area.delete_range(8, 1);
    ASSERT_EQ(area.gap_position(), 8);
    Dialog dlg(f);
    dlg.search("WORLD", "earth");
    dlg.press("Найти");
    EXPECT_EQ(selection(area), "hello [world], hello world");
    area.select_and_show(0, 0);
    area.insert_text(9, "Y");
    area.delete_range(9, 1);
    ASSERT_EQ(area.gap_position(), 9);
    dlg.press("Заменить всё");
    EXPECT_EQ(area.text(), "hello earth, hello earth");
}

TEST(FindDialog, NoMatchShowsTheBoxAndLeavesEverythingElse) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("alpha beta");
    Dialog dlg(f);
    dlg.search("beta");
    dlg.press("Найти");
    area.select_and_show(1, 3);
    dlg.search("gamma");
    dlg.press("Найти");
    EXPECT_EQ(f.prompts.informations, QStringList{"Поиск|Совпадений не найдено"});
    EXPECT_EQ(f.prompts.information_owners, QList<QWidget*>{dlg.d->dialog});
    EXPECT_EQ(selection(area), "a[lp]ha beta");
    EXPECT_EQ(area.caret(), 3);
    EXPECT_EQ(mark(area), "alpha beta");  // the earlier mark is gone
}

TEST(FindDialog, EmptySearchTextOnlyRemovesTheMark) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("alpha beta");
    Dialog dlg(f);
    dlg.search("beta");
    dlg.press("Найти");
    dlg.search("");
    for (const char* caption : {"Найти", "Заменить", "Заменить всё"}) dlg.press(caption);
    EXPECT_EQ(mark(area), "alpha beta");
    EXPECT_EQ(selection(area), "alpha [beta]");
    EXPECT_EQ(area.text(), "alpha beta");
    EXPECT_TRUE(f.prompts.informations.isEmpty());
}

struct ReplaceRow {
    const char* name;
    const char* document;
    Pos select_begin, select_end;  // the selection before the press
    const char* search;
    const char* replacement;
    const char* after;  // the document after it, the new selection in brackets
    const char* box;    // the box shown, if any
};

const ReplaceRow replace_rows[] = {
    // Nothing selected: a find.
    {"nothing_selected_finds", "cat dog", 0, 0, "dog", "x", "cat [dog]", ""},
    // The found match, a replacement containing the search text: the next find starts at the
    // start and selects the inserted text.
    {"replacement_holds_the_search", "cat dog", 0, 3, "cat", "a cat", "a [cat] dog", ""},
    // A hand-made selection equal but for letter case.
    {"selection_differs_in_case", "Hello hello", 0, 5, "HELLO", "bye", "bye [hello]", ""},
    {"greek_selection_in_capitals", "ΟΔΟΣ x οδοσ", 0, 8, "οδοσ", "y", "y x [οδοσ]", ""},
    // A final ς is another letter than σ to a find, and so to a replace.
    {"final_sigma_is_another_letter", "ΟΔΟΣ x", 0, 8, "οδος", "y", "[ΟΔΟΣ] x", ""},
    // A selection that differs otherwise: nothing at all.
    {"selection_differs_otherwise", "Hello hello", 0, 4, "hello", "bye", "[Hell]o hello", ""},
    {"empty_search", "Hello hello", 0, 5, "", "bye", "[Hello] hello", ""},
    // An empty replacement deletes the match.
    {"empty_replacement_deletes", "a-b-c", 1, 2, "-", "", "ab[-]c", ""},
    // The last remaining match: replaced, then the find that follows finds nothing.
    {"last_match_then_not_found", "one two", 4, 7, "TWO", "2", "one 2",
     "Поиск|Совпадений не найдено"},
};

class ReplacePresses : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplacePresses, ReplaceTheSelectedMatchThenFind) {
    const ReplaceRow& row = GetParam();
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text(row.document);
    area.select_and_show(row.select_begin, row.select_end);
    Dialog dlg(f);
    dlg.search(row.search, row.replacement);
    dlg.press("Заменить");
    EXPECT_EQ(selection(area), row.after);
    EXPECT_EQ(f.prompts.informations.join(";"), QString::fromUtf8(row.box));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplacePresses, ::testing::ValuesIn(replace_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// "Найти" then "Заменить", each by a click on its button: whatever the find selected is
// replaced, including where a letter lowers one way alone and another way inside a word.
struct FoundThenReplacedRow {
    const char* name;
    const char* document;
    const char* search;
    const char* replacement;
    const char* found;     // the selection after "Найти"
    const char* replaced;  // after "Заменить": the document, the next match selected
    const char* again;     // after a second "Заменить"
};

const FoundThenReplacedRow found_then_replaced_rows[] = {
    {"FinalSigma", "ΟΔΟΣ ΟΣ", "οσ", "x", "ΟΔ[ΟΣ] ΟΣ", "ΟΔx [ΟΣ]", "ΟΔx x"},
    {"DottedCapitalI", "İz İ", "i", "y", "[İ]z İ", "yz [İ]", "yz y"},
    {"CapitalSharpS", "ẞ ß", "ß", "ss", "[ẞ] ß", "ss [ß]", "ss ss"},
    {"SsIsNotSharpS", "ß ss SS", "ss", "-", "ß [ss] SS", "ß - [SS]", "ß - -"},
    {"KelvinSign", "\xE2\x84\xAA k", "k", "x", "[\xE2\x84\xAA] k", "x [k]", "x x"},
    {"Ascii", "Cat CAT", "cat", "dog", "[Cat] CAT", "dog [CAT]", "dog dog"},
};

class FoundThenReplaced : public ::testing::TestWithParam<FoundThenReplacedRow> {};

TEST_P(FoundThenReplaced, ByClicksOnTheButtons) {
    const FoundThenReplacedRow& row = GetParam();
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text(row.document);
    Dialog dlg(f);
    dlg.search(row.search, row.replacement);
    const auto click = [&](const char* caption) {
        QPushButton* b = button(*dlg.d, caption);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        f.settle();
    };
    click("Найти");
    EXPECT_EQ(selection(area), row.found);
    click("Заменить");
    EXPECT_EQ(selection(area), row.replaced);
    click("Заменить");
    EXPECT_EQ(area.text(), row.again);
}

INSTANTIATE_TEST_SUITE_P(Rows, FoundThenReplaced, ::testing::ValuesIn(found_then_replaced_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindDialog, ReplaceIsOneUndoStep) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("cat dog");
    area.select_and_show(0, 3);
    Dialog dlg(f);
    dlg.search("cat", "lion");
    dlg.press("Заменить");
    ASSERT_EQ(area.text(), "lion dog");
    area.undo();
    EXPECT_EQ(area.text(), "cat dog");
}

struct ReplaceAllRow {
    const char* name;
    const char* document;
    const char* search;
    const char* replacement;
    const char* after;
    const char* box;
};

const ReplaceAllRow replace_all_rows[] = {
    {"adjacent_pairs", "aaaa", "aa", "b", "bb", "Замена|Успешно заменено 2 вхождений"},
    {"every_case", "Cat cat CAT", "cat", "dog", "dog dog dog",
     "Замена|Успешно заменено 3 вхождений"},
    {"replacement_holds_the_search", "cat", "CAT", "cats cat", "cats cat",
     "Замена|Успешно заменено 1 вхождений"},
    {"empty_replacement_deletes", "a, b, c", ", ", "", "abc",
     "Замена|Успешно заменено 2 вхождений"},
    {"no_match", "nothing", "x", "y", "nothing", "Замена|Успешно заменено 0 вхождений"},
    {"empty_document", "", "x", "y", "", "Замена|Успешно заменено 0 вхождений"},
    {"greek_with_accents", "Σοφία ΣΟΦΊΑ", "σοφία", "x", "x x",
     "Замена|Успешно заменено 2 вхождений"},
    {"empty_search_does_nothing", "keep", "", "y", "keep", ""},
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceAllRow> {};

TEST_P(ReplaceAll, ReplacesTheMatchesInPlaceAndCounts) {
    const ReplaceAllRow& row = GetParam();
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text(row.document);
    area.select_and_show(1, 2);
    area.set_first_visible_line(0);
    Dialog dlg(f);
    dlg.search(row.search, row.replacement);
    int deletions = 0, insertions = 0;
    auto deleted = area.on_before_delete;
    auto inserted = area.on_before_insert;
    area.on_before_delete = [&](Pos p, Pos n) { ++deletions, deleted(p, n); };
    area.on_before_insert = [&](Pos p, Pos n) { ++insertions, inserted(p, n); };
    dlg.press("Заменить всё");
    EXPECT_EQ(area.text(), row.after);
    EXPECT_EQ(f.prompts.informations.join(";"), QString::fromUtf8(row.box));
    if (*row.box == 0) {
        EXPECT_EQ(deletions + insertions, 0);
        EXPECT_EQ(selection(area), std::string(row.document).insert(2, "]").insert(1, "["));
        return;
    }
    EXPECT_EQ(f.prompts.information_owners, QList<QWidget*>{dlg.d->dialog});
    // Matches this close together are one edit; without a match nothing is edited at all.
    const bool matched = std::string_view(row.after) != row.document;
    EXPECT_EQ(deletions, matched ? 1 : 0);
    EXPECT_LE(insertions, deletions);
    EXPECT_TRUE(area.selection_empty());
    EXPECT_EQ(area.caret(), area.length());
    EXPECT_EQ(area.first_visible_line(), 0);
    EXPECT_EQ(mark(area), row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceAll, ::testing::ValuesIn(replace_all_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindDialog, ReplaceAllColoursBeforeTheBoxAndKeepsTheStatusCurrent) {
    EditorFixture f;
    TextArea& area = f.area();
    // Long enough that the end, where the cursor goes, is far below the first screen.
    std::string doc;
    for (int i = 0; i < 300; ++i) doc += "x = y  # note\n";
    area.add_text(doc);
    area.move_caret_and_show(0);
    f.settle();
    Dialog dlg(f);
    dlg.search("X", "def");
    int keyword_at_box = -1;
    Pos first_line_at_box = -1;
    SkerrinInternals::prompts(f.app()).owned_information_box = [&](QWidget*, const QString&,
                                                                   const QString& text) {
        keyword_at_box = area.mark_at(0);
        first_line_at_box = area.first_visible_line();
        f.prompts.informations << text;
    };
    dlg.press("Заменить всё");
    EXPECT_EQ(f.prompts.informations, QStringList{"Успешно заменено 300 вхождений"});
    EXPECT_EQ(keyword_at_box, highlight_scan::style_keyword);
    EXPECT_EQ(first_line_at_box, 0);
    EXPECT_EQ(f.status(), SkerrinInternals::status_text(f.app()));
    EXPECT_TRUE(f.status().contains(QStringLiteral("Стр: 301")));
    // One undo gives the old text back.
    area.undo();
    EXPECT_EQ(area.text(), doc);
}

// Replace all through the button against the whole new text the engine builds, on random texts
// long enough that some matches are edited alone and some together, of multi-byte letters, stray
// bytes and letters whose lower case has another length; then one undo gives the text back.
TEST(FindDialog, ReplaceAllGivesTheEnginesTextAndOneUndoTakesItBack) {
    EditorFixture f;
    TextArea& area = f.area();
    Dialog dlg(f);
    const std::vector<std::string> pieces = {"cat",
                                             "CAT",
                                             "İ",
                                             "i",
                                             "I",
                                             "ж",
                                             "Ж",
                                             "K",
                                             "\xE2\x84\xAA",
                                             "k",
                                             "😀",
                                             "\xFF",
                                             "\x80",
                                             " ",
                                             "\n",
                                             std::string(150, ' '),
                                             std::string(300, 'x')};
    const char* const searches[] = {"cat", "i", "ж", "k", "İi", "😀", "x"};
    const char* const replacements[] = {"", "dog", "İİ", "Ж", "cat cat"};
    std::mt19937 rng(2727);
    for (int round = 0; round < 150; ++round) {
        const std::string text = random_text(rng, pieces, random_int(rng, 0, 60));
        const char* search = searches[random_int(rng, 0, 6)];
        const char* with = replacements[random_int(rng, 0, 4)];
        area.clear_all();
        area.add_text(text);
        f.settle();
        f.prompts.informations.clear();
        dlg.search(search, with);
        dlg.press("Заменить всё");
        const auto expected = matching::replace_all({text, {}}, matching::Needle(search), with);
        ASSERT_EQ(area.text(), expected.text) << "\"" << search << "\" by \"" << with << "\"";
        ASSERT_EQ(f.prompts.informations,
                  QStringList{
                      QStringLiteral("Замена|Успешно заменено %1 вхождений").arg(expected.count)});
        EXPECT_EQ(area.caret(), area.length());
        if (expected.count == 0) continue;
        area.undo();
        ASSERT_EQ(area.text(), text);
    }
}

// Only the changed stretch loses its colours: marks laid before, above and below it, stay where
// they were (the whole text written anew took them all).
TEST(FindDialog, ReplaceAllKeepsTheMarksOutsideWhatChanges) {
    EditorFixture f;
    TextArea& area = f.area();
    std::string doc;
    for (int i = 0; i < 300; ++i) doc += i == 150 ? "cat = y  # note\n" : "x = y  # note\n";
    area.add_text(doc);
    // Coloured at the end, then at the start: both keep their marks.
    area.move_caret_and_show(area.length());
    f.settle();
    area.move_caret_and_show(0);
    f.settle();
    const Pos last_comment = area.line_start(298) + 8;
    ASSERT_EQ(area.mark_at(last_comment), highlight_scan::style_comment);
    Dialog dlg(f);
    dlg.search("CAT", "def");
    dlg.press("Заменить всё");
    ASSERT_EQ(f.prompts.informations, QStringList{"Замена|Успешно заменено 1 вхождений"});
    EXPECT_EQ(area.first_visible_line(), 0);
    EXPECT_EQ(area.mark_at(last_comment), highlight_scan::style_comment);
    EXPECT_EQ(area.mark_at(area.line_start(1) + 8), highlight_scan::style_comment);
    area.undo();
    EXPECT_EQ(area.text(), doc);
    EXPECT_EQ(area.mark_at(last_comment), highlight_scan::style_comment);
}

TEST(FindDialog, StatusBarFollowsAFind) {
    EditorFixture f;
    f.area().add_text("one\ntwo\nthree");
    f.area().move_caret_and_show(0);
    Dialog dlg(f);
    dlg.search("THREE");
    dlg.press("Найти");
    EXPECT_EQ(f.status(), QStringLiteral("Стр: 3 | Кол: 5 | Слов: 3 | Символов: 13"));
}

// Pixels of `image` within `rect` that are within a small distance of `colour`.
int pixels_like(const QImage& image, const QRect& rect, const QColor& colour) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 24 &&
                 std::abs(c.green() - colour.green()) < 24 &&
                 std::abs(c.blue() - colour.blue()) < 24;
        }
    return n;
}

TEST(FindDialog, AFoundMatchShowsItsColoursOverTheSelectionAndTheSyntaxColours) {
    for (const char* palette : {"dark", "light"}) {
        EditorFixture f;
        f.app().set_theme_mode(palette);
        TextArea& area = f.area();
        area.add_text("import os  # import\n");
        area.move_caret_and_show(0);
        Dialog dlg(f);
        for (const char* word : {"import", "# imp"}) {  // a keyword, then a comment
            dlg.search(word);
            dlg.press("Найти");
            ASSERT_FALSE(area.selection_empty());
            area.viewport()->repaint();
            const QImage image = area.viewport()->grab().toImage();
            const auto m = area.find_mark();
            const int x0 = area.x_from_position(m.begin);
            const int x1 = area.x_from_position(m.end);
            const QRect match(x0, 0, x1 - x0, area.text_height());
            const QRect after(x1 + 2, 0, 30, area.text_height());
            const int all = match.width() * match.height();
            SCOPED_TRACE(std::string(palette) + ", " + word);
            // The background covers the stretch, the selection's colour shows nowhere on it,
            // and its letters are black, not in the keyword or comment colour.
            EXPECT_GT(pixels_like(image, match, QColor(find_match_background)), all / 2);
            EXPECT_GT(pixels_like(image, match, QColor(find_match_foreground)), 10);
            const QColor keyword(f.app().syntax_colors["keyword"]);
            const QColor comment(f.app().syntax_colors["comment"]);
            EXPECT_EQ(pixels_like(image, match, keyword), 0);
            EXPECT_EQ(pixels_like(image, match, comment), 0);
            EXPECT_EQ(pixels_like(image, match, QPalette().color(QPalette::Highlight)), 0);
            // Outside the match the text keeps its own colours.
            EXPECT_EQ(pixels_like(image, after, QColor(find_match_background)), 0);
        }
        EXPECT_EQ(area.find_mark_back(), "#e0a96d");
        EXPECT_EQ(area.find_mark_fore(), "#000000");
    }
}

TEST(FindDialog, TheMarkMovesWithTheTextAndGoesWithItsCharacters) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("one two three");
    Dialog dlg(f);
    dlg.search("two");
    dlg.press("Найти");
    // Typing before it, a highlighting pass, a palette change, the dialog closing: it stays.
    area.move_caret_and_show(0);
    f.type("zero ");
    f.app().apply_highlighting();
    f.app().set_theme_mode("light");
    dlg.d->dialog->close();
    f.settle();
    EXPECT_EQ(mark(area), "zero one [two] three");
    area.delete_range(9, 2);  // "tw"
    EXPECT_EQ(mark(area), "zero one [o] three");
    area.delete_range(8, 3);
    EXPECT_EQ(mark(area), "zero onethree");
}

TEST(FindDialog, TwoDialogsSearchTheirOwnTextAndShareTheMark) {
    EditorFixture f;
    TextArea& area = f.area();
    area.add_text("red green red green");
    Dialog first(f), second(f);
    first.search("red");
    second.search("GREEN");
    first.press("Найти");
    EXPECT_EQ(mark(area), "[red] green red green");
    second.press("Найти");
    EXPECT_EQ(mark(area), "red [green] red green");
    first.press("Найти");
    EXPECT_EQ(mark(area), "red green [red] green");
    second.search("blue");
    second.press("Найти");  // removes the mark the first dialog laid
    EXPECT_EQ(mark(area), "red green red green");
    EXPECT_EQ(f.prompts.information_owners, QList<QWidget*>{second.d->dialog});
    EXPECT_EQ(open_dialogs().size(), 2);
}

TEST(FindDialog, KeepsTheColoursOfItsOpeningAcrossAPaletteChange) {
    EditorFixture f;
    f.app().set_theme_mode("dark");
    Dialog dark(f);
    const QString dark_bg = f.app().bg_sidebar, dark_fg = f.app().fg_main;
    f.app().set_theme_mode("light");
    Dialog light(f);
    ASSERT_NE(f.app().bg_sidebar, dark_bg);
    auto check = [&](FindDialog& d, const QString& bg, const QString& fg) {
        EXPECT_EQ(d.dialog->palette().color(QPalette::Window).name(), bg);
        EXPECT_EQ(d.btn_frame->palette().color(QPalette::Window).name(), bg);
        for (QLabel* l : d.dialog->findChildren<QLabel*>()) {
            EXPECT_EQ(l->palette().color(QPalette::Window).name(), bg);
            EXPECT_EQ(l->palette().color(QPalette::WindowText).name(), fg);
        }
        // The fields and buttons keep the platform's colours.
        EXPECT_EQ(d.find_entry->palette().color(QPalette::Window),
                  QApplication::palette().color(QPalette::Window));
        const QImage image = d.dialog->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3).name(), bg);
    };
    check(*dark.d, dark_bg, dark_fg);
    check(*light.d, f.app().bg_sidebar, f.app().fg_main);
}

TEST(FindDialog, ClosingTheMainWindowClosesEveryDialog) {
    EditorFixture f;
    Dialog a(f), b(f);
    QPointer<QWidget> first = a.d->dialog, second = b.d->dialog;
    ASSERT_EQ(open_dialogs().size(), 2);
    f.app().confirm_exit();  // nothing to save
    f.finish_work();
    f.settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.window().isVisible());
    EXPECT_TRUE(open_dialogs().isEmpty());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

}  // namespace

namespace {

// A key press as Qt delivers one from the window system, with its physical key: offered to the
// focus widget as a shortcut override first, then pressed and released.
void press_physical(QWidget*, int key, Qt::KeyboardModifiers modifiers, quint32 keycode,
                    quint32 virtual_key, const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, keycode, virtual_key, 0, text);
    override.ignore();
    QApplication::sendEvent(focus, &override);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers, keycode, virtual_key, 0, text);
        QApplication::sendEvent(focus, &event);
    }
}

// Under the Russian layout alone Qt gives the fields the Cyrillic letter and no Latin one: the
// fields' own editing keys go by the physical key all the same.
TEST(FindDialog, TheFieldsEditingKeysGoByThePhysicalKey) {
    struct Case {
        const char* name;
        int key;  // what Qt reports: the Cyrillic letter's code, or the Latin one's
        Qt::KeyboardModifiers modifiers;
        quint32 keycode;      // the X11 keycode of the physical key (evdev + 8)
        quint32 virtual_key;  // the Windows code of the same physical key
        QString text;
        QString field_after;  // "|" the cursor, "[" the selection's other end
        QString clipboard_after;
    };
    constexpr auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const Case cases[] = {
        {"paste_ru", 0x41C, ctrl, 55, 'V', "м", "aXY|", "XY"},
        {"select_all_ru", 0x424, ctrl, 38, 'A', "ф", "[abc|", "XY"},
        {"copy_ru", 0x421, ctrl, 54, 'C', "с", "a[bc|", "bc"},
        {"cut_ru", 0x427, ctrl, 53, 'X', "ч", "a|", "bc"},
        {"undo_ru", 0x42F, ctrl, 52, 'Z', "я", "|", "XY"},
        {"paste_latin", Qt::Key_V, ctrl, 55, 'V', "\x16", "aXY|", "XY"},
        {"select_all_latin", Qt::Key_A, ctrl, 38, 'A', "\x01", "[abc|", "XY"},
        // Control+F and Control+S are nothing here, under either layout.
        {"find_ru", 0x410, ctrl, 41, 'F', "а", "a[bc|", "XY"},
        {"save_ru", 0x42B, ctrl, 39, 'S', "ы", "a[bc|", "XY"},
        {"save_latin", Qt::Key_S, ctrl, 39, 'S', "\x13", "a[bc|", "XY"},
        {"shift_letter_types", 0x41C, shift, 55, 'V', "М", "aМ|", "XY"},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        Dialog d(f);
        QWidget* window = d.d->dialog;
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QLineEdit* field = d.d->find_entry;
        field->setFocus();
        // "abc" typed, "bc" selected.
        field->insert("ab");
        field->insert("c");
        field->setSelection(1, 2);
        QApplication::clipboard()->setText("XY");
        f.settle();
        ASSERT_EQ(QApplication::focusWidget(), field) << c.name;
        if (QString(c.name).startsWith("undo")) {
            field->deselect();
            field->end(false);
        }
        press_physical(window, c.key, c.modifiers, c.keycode, c.virtual_key, c.text);
        f.settle();
        QString shown = field->text();
        const int cursor = field->cursorPosition();
        if (field->hasSelectedText()) {
            const int start = field->selectionStart(), end = start + field->selectedText().size();
            const int other = cursor == start ? end : start;
            shown.insert(std::max(cursor, other), cursor > other ? "|" : "[");
            shown.insert(std::min(cursor, other), cursor > other ? "[" : "|");
        } else {
            shown.insert(cursor, "|");
        }
        EXPECT_EQ(shown, c.field_after) << c.name;
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard_after) << c.name;
        EXPECT_EQ(open_dialogs().size(), 1) << c.name;
        EXPECT_EQ(f.prompts.save_dialogs, 0) << c.name;
    }
}

}  // namespace
