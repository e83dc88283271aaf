// What a screen reader's questions cost at the end of a 100 MB document, and what typing there
// costs while the editing area reports every change: every call counts in the component's line
// index of UTF-16 code units, never from the start of the document.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QRect>
#include <QTest>
#include <string>
#include <vector>

#include "editor/scintilla.h"
#include "harness.h"
#include "window.h"

namespace {

std::string figures(const bench::Summary& s) {
    return bench::format_ms(s.median) + " median, " + bench::format_ms(s.p99) + " p99, " +
           bench::format_ms(s.max) + " max";
}

// Each call is a sample of its own, so one slow call shows in the p99 and the maximum instead of
// vanishing in an average. The index lets the caller ask at another place each time; storing the
// sample falls outside the measured time.
template <class Call>
bench::Summary timed(int count, Call call) {
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const auto start = bench::Clock::now();
        call(i);
        samples.push_back(bench::ms_since(start));
    }
    return bench::summarise(samples);
}

// The rows share one document and one caret, and several of them move the caret, so their order
// matters: a row that needs the caret at the end has to find it put back there.
void accessibility_bench(bench::Report& r) {
    bench::Window w;
    TextArea& area = w.area();
    const std::string doc = bench::python_like_text(std::size_t(100) * 1024 * 1024);
    // Room for the typing below, as an open of the file gives it.
    area.reserve(static_cast<Pos>(doc.size()) + (1 << 20));
    area.add_text(doc);
    area.move_caret_and_show(area.length());
    area.scroll_to_caret();
    w.idle();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area.widget());
    // Either lookup can give null, and everything below goes through `text`, so the bench then
    // stops with a row saying so.
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (!text) {
        r.push_back({"accessibility", "no text interface"});
        return;
    }
    // The first question makes the index of the document.
    {
        // Measured once and not through `timed`: later calls find the index made, and a median
        // over many would hide what making it costs.
        const auto start = bench::Clock::now();
        const int count = text->characterCount();
        r.push_back(
            {"first question on 100 MB: the index made (" + std::to_string(count) + " code units)",
             bench::format_ms(bench::ms_since(start))});
    }
    // Stays valid as the base of the offsets below, because no row changes the text until the
    // typed keys, and nothing after them uses it.
    const int end = text->characterCount();
    int start_offset = 0, end_offset = 0, sink = 0;
    // With 2000 samples about 20 lie above the p99, so that figure does not hang on a single slow
    // call.
    const int n = 2000;
    r.push_back({"characterCount at the end of 100 MB",
                 figures(timed(n, [&](int) { sink += text->characterCount(); }))});
    r.push_back(
        {"cursorPosition", figures(timed(n, [&](int) { sink += text->cursorPosition(); }))});
    // Steps from end - 1 down to end - 200 and starts over, so no call sets the position the caret
    // already has.
    r.push_back({"setCursorPosition near the end",
                 figures(timed(n, [&](int i) { text->setCursorPosition(end - 1 - i % 200); }))});
    // The last call above, i = 1999, left the caret at end - 200.
    text->setCursorPosition(end);
    // Both ends shift together, so the length stays 100: i = 49 asks for end - 149 to end - 49.
    r.push_back({"text of 100 code units before the end", figures(timed(n, [&](int i) {
                     sink += int(text->text(end - 100 - i % 50, end - i % 50).size());
                 }))});
    // Begins at end - 1, the last character; at `end` itself there is none to return.
    r.push_back({"textAtOffset, character", figures(timed(n, [&](int i) {
                     sink += int(text->textAtOffset(end - 1 - i % 300, QAccessible::CharBoundary,
                                                    &start_offset, &end_offset)
                                     .size());
                 }))});
    r.push_back({"textAtOffset, word", figures(timed(n, [&](int i) {
                     sink += int(text->textAtOffset(end - 1 - i % 300, QAccessible::WordBoundary,
                                                    &start_offset, &end_offset)
                                     .size());
                 }))});
    r.push_back({"textBeforeOffset, line", figures(timed(n, [&](int i) {
                     sink += int(text->textBeforeOffset(end - i % 300, QAccessible::LineBoundary,
                                                        &start_offset, &end_offset)
                                     .size());
                 }))});
    // The furthest offset is end - 300 + 199 = end - 101, which leaves 101 code units for a
    // following word to be found in.
    r.push_back({"textAfterOffset, word", figures(timed(n, [&](int i) {
                     sink +=
                         int(text->textAfterOffset(end - 300 + i % 200, QAccessible::WordBoundary,
                                                   &start_offset, &end_offset)
                                 .size());
                 }))});
    // The start runs from end - 200 to end - 101 and the other end stays at end - 10, so the
    // selection is never empty: 190 code units at first, 91 at the shortest.
    r.push_back({"setSelection and selection", figures(timed(n, [&](int i) {
                     text->setSelection(0, end - 200 + i % 100, end - 10);
                     text->selection(0, &start_offset, &end_offset);
                     sink += start_offset;
                 }))});
    // The last selection reached from end - 101 to end - 10. The rectangles below need the end of
    // the text on screen, and the typing needs the caret there with nothing selected.
    text->setCursorPosition(end);
    w.idle();
    r.push_back({"characterRect of a shown character", figures(timed(n, [&](int i) {
                     sink += text->characterRect(end - 2 - i % 30).x();
                 }))});
    // Taken once, outside the samples, so that the next row measures only the way from a point to
    // an offset.
    const QRect shown = text->characterRect(end - 5);
    r.push_back({"offsetAtPoint",
                 figures(timed(n, [&](int) { sink += text->offsetAtPoint(shown.center()); }))});
    // Typed keys at the end, each reported (insert and caret events) before the next.
    QWidget* target = area.widget();
    r.push_back({"typed key at the end, reported, until painted", figures(timed(300, [&](int i) {
                     const QString ch(QChar('a' + i % 26));
                     // The letter travels in the event's text, as Key_unknown names no key. Press,
                     // release and the idle after them all count in the sample.
                     QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, ch,
                                         Qt::NoModifier);
                     QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, ch,
                                         Qt::NoModifier);
                     w.idle();
                 }))});
    // As many as the keys typed above, so these take away the 300 letters and leave the loaded
    // text as it was.
    r.push_back({"Backspace at the end, reported, until painted", figures(timed(300, [&](int) {
                     QTest::keyClick(target, Qt::Key_Backspace);
                     w.idle();
                 }))});
    // Within a line the code units are counted from its start: a long line costs its length.
    {
        bench::Window lw;
        TextArea& line = lw.area();
        // Without a line break the whole document is one line of 10,485,760 code units, one byte
        // each.
        const std::string one(std::size_t(10) * 1024 * 1024, 'x');
        line.add_text(one);
        line.move_caret_and_show(line.length());
        lw.idle();
        QAccessibleTextInterface* t =
            QAccessible::queryAccessibleInterface(line.widget())->textInterface();
        // Asked before the timing, so that the first sample does not pay for making the index.
        sink += t->characterCount();
        r.push_back({"cursorPosition at the end of a 10 MB line, asked again",
                     figures(timed(50, [&](int) { sink += t->cursorPosition(); }))});
        // Nothing converted near the place asked: counted from the line's start.
        const int end = t->characterCount();
        // `end` is now the long line's own count. Even calls ask at 0 and odd ones at 10,485,759,
        // so each lands a whole line away from the one before.
        r.push_back(
            {"  ... the character at either end of it in turn", figures(timed(50, [&](int i) {
                 int s = 0, e = 0;
                 sink += int(t->textAtOffset(i % 2 ? end - 1 : 0, QAccessible::CharBoundary, &s, &e)
                                 .size());
             }))});
    }
    if (sink == 42) r.push_back({"", ""});  // keeps the calls from being optimised away
}

}  // namespace

// Constructed during static initialisation, which hands over the name and the function; nothing
// else here calls the bench.
bench::Registrar accessibility("accessibility: 100 MB document", accessibility_bench);
