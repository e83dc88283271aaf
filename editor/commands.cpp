// Select all, the clipboard and the two case conversions.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <vector>

#include "core/document/file_format.h"
#include "core/editor/case_mapping.h"
#include "core/editor/longest_line.h"
#include "core/utf8.h"
#include "editor/clipboard_text.h"
#include "editor/line_layout.h"
#include "editor/memory_probe.h"
#include "editor/pane.h"
#include "editor/undo_group.h"
#include "editor/wait_cursor.h"

namespace {

std::string_view bytes_of(const QByteArray& a) {
    return {a.constData(), static_cast<std::size_t>(a.size())};
}

// The first piece of [pos, end) to convert on its own, at most `piece_size` bytes unless its
// first character is longer, and the text after it. The view of the rest may move the
// component's gap past the piece, never within it; both views last until the next change.
struct NextPiece {
    std::string_view piece;
    std::string_view after;
};
NextPiece next_piece(TextArea& area, Pos pos, Pos end, std::size_t piece_size) {
    // A character is four bytes at most: the window always holds the first one whole.
    const Pos window_end = std::min<Pos>(end, pos + Pos(piece_size) + 4);
    const std::string_view window = area.view(pos, window_end);
    const std::size_t cut = case_mapping::piece_end(window, piece_size);
    NextPiece next;
    next.piece = window.substr(0, cut);
    next.after = area.view(pos + Pos(cut), end);
    return next;
}

// The length of [begin, end) once converted, read in the same pieces as the conversion.
Pos converted_length(TextArea& area, Pos begin, Pos end, case_mapping::Case to,
                     std::size_t piece_size) {
    case_mapping::Converter converter(to);
    std::string converted;
    Pos total = 0;
    for (Pos pos = begin; pos < end;) {
        const NextPiece next = next_piece(area, pos, end, piece_size);
        converted.clear();
        converter.convert(next.piece, next.after, converted);
        total += Pos(converted.size());
        pos += Pos(next.piece.size());
    }
    return total;
}

// Replaces `piece`, which starts at `pos`, with `converted`: only the stretch between the first
// and the last changed character, so the undo history keeps no copy of text that stays.
void replace_changed(TextArea& area, Pos pos, std::string_view piece, std::string_view converted) {
    const utf8::CommonEnds same = utf8::common_ends(piece, converted);
    area.replace_range(pos + Pos(same.prefix), pos + Pos(piece.size() - same.suffix),
                       converted.substr(same.prefix, converted.size() - same.suffix - same.prefix));
}

// Converts [begin, end) of the document as one undo step, in pieces of `piece_size` bytes, so no
// second copy of a huge document is ever held beside the undo history; gives where `caret`
// stands in the converted text: before the same character as before. Throws std::bad_alloc
// when there is no memory for a piece; what is converted by then stays converted.
Pos convert_range(TextArea& area, Pos begin, Pos end, Pos caret, case_mapping::Case to,
                  std::size_t piece_size, WaitCursor& wait) {
    const UndoGroup group(area);
    case_mapping::Converter converter(to);
    std::string piece, converted;
    Pos growth = 0;  // of the text converted so far
    Pos new_caret = caret < begin ? caret : -1;
    for (Pos pos = begin; pos < end;) {
        wait.keep_painted();
        const NextPiece next = next_piece(area, pos, end, piece_size);
        // The piece is copied: the pointer into the component's buffer dies with the first
        // replacement.
        piece.assign(next.piece);
        converted.clear();
        converter.convert(piece, next.after, converted);
        // The caret inside this piece: the final sigma, the one rule that looks around, never
        // changes a length, so the converted text before the caret is as long as its share.
        const Pos piece_begin = pos - growth;  // where this piece started before any change
        if (new_caret < 0 && caret < piece_begin + Pos(piece.size())) {
            const std::string_view before_caret =
                std::string_view(piece).substr(0, std::size_t(caret - piece_begin));
            new_caret = pos + Pos(case_mapping::convert(before_caret, to).size());
        }
        if (converted != piece) replace_changed(area, pos, piece, converted);
        const Pos grown = Pos(converted.size()) - Pos(piece.size());
        end += grown;
        growth += grown;
        pos += Pos(converted.size());
    }
    return new_caret < 0 ? caret + growth : new_caret;
}

}  // namespace

bool EditorPane::select_all() {
    // The component keeps the caret at one end of the selection. Of the two ends it takes one
    // that is on screen, so that nothing which later brings the caret into view moves the view;
    // with neither on screen, the end of the text, as most editors do. The view itself does not
    // move here.
    const Pos length = text_area->length();
    const QWidget* view = text_area->viewport();
    const auto shown = [&](Pos pos) {
        const int x = text_area->x_from_position(pos), y = text_area->y_from_position(pos);
        return x >= 0 && x < view->width() && y >= 0 &&
               y + text_area->text_height() <= view->height();
    };
    if (!shown(length) && shown(0))
        text_area->select_keeping_view(length, 0);
    else
        text_area->select_keeping_view(0, length);
    return true;
}

namespace {

QString megabytes(Pos bytes) {
    return QLocale(QLocale::Russian).toString(qlonglong((bytes + (1 << 20) - 1) >> 20));
}

// [begin, end) copied once, as UTF-8, into memory asked for first; nothing when there is none.
std::optional<QByteArray> copy_of(const TextArea& area, Pos begin, Pos end) {
    const std::size_t size = std::size_t(end - begin);
    if (!memory_probe::available({size})) return std::nullopt;
    std::optional<QByteArray> bytes;
    try {
        bytes.emplace(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // Most of a big copy's time is the system zeroing the fresh pages it touches (0.5 s for
    // 1 GB on one thread): the pieces are copied on several threads at once, which only read
    // the buffer, whose gap stays put.
    std::vector<std::future<void>> helpers;
    char* into = bytes->data();
    area.for_each_piece(begin, end, [&](std::string_view piece) {
        constexpr std::size_t share = std::size_t(64) << 20;
        while (piece.size() > share && helpers.size() < 3) {
            const std::size_t n = std::max(share, piece.size() / (4 - helpers.size()));
            try {
                helpers.push_back(std::async(
                    std::launch::async, [into, piece, n] { std::memcpy(into, piece.data(), n); }));
            } catch (...) {
                // No thread (or no memory for its state) to be had: this one copies the rest.
                break;
            }
            into += n;
            piece.remove_prefix(n);
        }
        std::memcpy(into, piece.data(), piece.size());
        into += piece.size();
    });
    for (std::future<void>& helper : helpers) helper.get();
    return bytes;
}

void put_on_clipboard(QByteArray bytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Served from these bytes when another program pastes; the clipboard owns it.
    clipboard->setMimeData(new ClipboardText(std::move(bytes)));
}

// Room for the component's undo record of a deletion, which copies the text, and for the little
// else it allocates on the way; a deletion within one line takes a second copy of it while the
// line index of UTF-16 code units is kept.
constexpr std::size_t edit_slack = std::size_t(1) << 20;

// The longest line once [begin, end) is replaced by `text`: the lines of `text` inside, and the
// two lines it joins to what stands before and after it; `inner_longest` is the longest line of
// `text` (its first and last may only be longer once joined).
Pos longest_line_after(const TextArea& area, Pos begin, Pos end, std::string_view text,
                       Pos inner_longest) {
    const Pos before = begin - area.line_start(area.line_from_position(begin));
    const Pos after = area.line_end(area.line_from_position(end)) - end;
    const std::size_t first_lf = text.find('\n');
    if (first_lf == std::string_view::npos) return before + Pos(text.size()) + after;
    const std::size_t last_lf = text.rfind('\n');
    return std::max(
        {before + Pos(first_lf), inner_longest, Pos(text.size() - last_lf - 1) + after});
}

}  // namespace

bool EditorPane::refuses_key(const QKeyEvent& key) {
    const Pos caret = text_area->caret();
    Pos begin = text_area->selection_start(), end = text_area->selection_end();
    Pos typed = 0;
    const bool plain = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (key.key() == Qt::Key_Backspace && plain) {
        if (begin == end) begin = text_area->position_before(caret);
    } else if (key.key() == Qt::Key_Delete && plain) {
        if (begin == end) end = text_area->position_after(caret);
    } else if (!key.text().isEmpty() &&
               (key.text().at(0).isPrint() || key.text().at(0) == QLatin1Char('\t'))) {
        typed = Pos(key.text().toUtf8().size());
    } else {
        return false;
    }
    const Pos first = text_area->line_from_position(begin);
    const Pos last = text_area->line_from_position(end);
    if (first == last) return false;  // no line break goes: the line only shrinks or grows a key
    const Pos joined =
        (begin - text_area->line_start(first)) + typed + (text_area->line_end(last) - end);
    const line_layout::Fit fit = line_layout::fits(joined);
    if (fit == line_layout::Fit::fits) return false;
    hooks.information_box(QStringLiteral("Правка"), QStringLiteral("Строки не соединены: ") +
                                                        line_layout::refusal(fit, joined) +
                                                        QStringLiteral("."));
    return true;
}

bool EditorPane::copy_text() {
    const Pos begin = text_area->selection_start(), end = text_area->selection_end();
    if (begin >= end) return true;
    std::optional<QByteArray> bytes = copy_of(*text_area, begin, end);
    if (!bytes) {
        hooks.information_box(QStringLiteral("Копирование"),
                              QStringLiteral("Не хватает памяти, чтобы скопировать выделенный "
                                             "текст (%1 МБ): буфер обмена не изменился.")
                                  .arg(megabytes(end - begin)));
        return true;
    }
    put_on_clipboard(std::move(*bytes));
    return true;
}

bool EditorPane::cut_text() {
    const Pos begin = text_area->selection_start(), end = text_area->selection_end();
    if (begin >= end) return true;
    const WaitCursor wait(root, may_be_long(end - begin, edit_bytes_per_second));
    // The text leaves the document only once its copy exists and the component has the memory
    // to record the deletion: either failing, nothing has changed.
    std::optional<QByteArray> bytes = copy_of(*text_area, begin, end);
    if (!bytes || !memory_probe::available(
                      {std::size_t(end - begin) + edit_slack, std::size_t(end - begin)})) {
        hooks.information_box(QStringLiteral("Вырезание"),
                              QStringLiteral("Не хватает памяти, чтобы вырезать выделенный "
                                             "текст (%1 МБ): документ и буфер обмена не "
                                             "изменились.")
                                  .arg(megabytes(end - begin)));
        return true;
    }
    const Pos joined = (begin - text_area->line_start(text_area->line_from_position(begin))) +
                       (text_area->line_end(text_area->line_from_position(end)) - end);
    if (const line_layout::Fit fit = line_layout::fits(joined); fit != line_layout::Fit::fits) {
        hooks.information_box(QStringLiteral("Вырезание"), QStringLiteral("Текст не вырезан: ") +
                                                               line_layout::refusal(fit, joined) +
                                                               QStringLiteral("."));
        return true;
    }
    put_on_clipboard(std::move(*bytes));
    {
        // A step of its own, which a following Backspace does not join.
        const UndoGroup group(*text_area);
        text_area->delete_range(begin, end - begin);
    }
    text_area->move_caret_keeping_view(begin);
    text_area->scroll_to_caret();
    refresh(refresh::all);
    return true;
}

bool EditorPane::paste_text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return true;
    const auto no_memory = [this](Pos bytes) {
        hooks.information_box(QStringLiteral("Вставка"),
                              QStringLiteral("Не хватает памяти, чтобы вставить текст из буфера "
                                             "обмена (%1 МБ): документ не изменился.")
                                  .arg(megabytes(bytes)));
        return true;
    };
    QByteArray text;
    if (const auto* own = dynamic_cast<const ClipboardText*>(data)) {
        // Copied here: its line breaks are the document's already, and its bytes are shared.
        text = own->utf8();
    } else {
        try {
            text = data->text().toUtf8();
        } catch (const std::bad_alloc&) {
            return no_memory(0);
        }
        // Whatever the other program's line breaks, the document keeps LF alone.
        text.truncate(static_cast<qsizetype>(file_format::normalise_line_breaks(
            text.data(), static_cast<std::size_t>(text.size()))));
    }
    if (text.isEmpty()) return true;
    const Pos begin = text_area->selection_start(), end = text_area->selection_end();
    // A paste the component could not address is refused whole, before anything changes.
    if (text_area->length() - (end - begin) + Pos(text.size()) > TextArea::max_length) return true;
    // What the component may take on the way: a new text buffer when its gap is too small (the
    // old one is freed only after the copy), the undo records of the deleted and the inserted
    // text, and the line index grown by the lines inserted.
    const std::size_t length = std::size_t(text_area->length()), size = std::size_t(text.size());
    text_stats::LongestLine pasted;
    pasted.add(bytes_of(text));
    const std::size_t lines = std::size_t(pasted.breaks());
    if (!memory_probe::available(
            {length + size + length / 6 + edit_slack, size + std::size_t(end - begin) + edit_slack,
             std::size_t(end - begin), (std::size_t(text_area->line_count()) + lines) * 16}))
        return no_memory(Pos(size));
    const Pos longest =
        longest_line_after(*text_area, begin, end, bytes_of(text), pasted.longest());
    if (const line_layout::Fit fit = line_layout::fits(longest); fit != line_layout::Fit::fits) {
        hooks.information_box(QStringLiteral("Вставка"), QStringLiteral("Текст не вставлен: ") +
                                                             line_layout::refusal(fit, longest) +
                                                             QStringLiteral("."));
        return true;
    }
    const WaitCursor wait(root, may_be_long(end - begin + Pos(text.size()), edit_bytes_per_second));
    // The deletion and the insertion are two edits, undone together as one step that text typed
    // after it does not join.
    Pos at = 0;
    {
        const UndoGroup group(*text_area);
        if (begin < end) {
            text_area->delete_range(begin, end - begin);
            text_area->move_caret_keeping_view(begin);
        }
        at = text_area->caret();
        text_area->insert_text(at, bytes_of(text));
    }
    text_area->move_caret_and_show(at + Pos(text.size()));
    refresh(refresh::all);
    return true;
}

namespace {

// What a conversion did: all of it; nothing, as the text would grow too long or there was no
// memory to measure it; or part of it, when memory ran out on the way.
enum class Converted { done, too_long, no_memory_before, no_memory_part_way };

// `may_be_long` tells long work by the bytes converted.
Converted convert_selection_or_text(TextArea& area, case_mapping::Case to, std::size_t piece_size,
                                    Pos max_length, QWidget* window,
                                    const std::function<bool(Pos)>& may_be_long) {
    Pos begin = area.selection_start(), end = area.selection_end();
    if (begin >= end) {
        begin = 0;
        end = area.length();
    }
    WaitCursor wait(window, may_be_long(end - begin));
    // A text that may grow past what the component can address is measured first, so that it is
    // refused whole rather than converted part of the way.
    if (area.length() + (end - begin) * Pos(case_mapping::max_growth - 1) > max_length) {
        try {
            if (area.length() - (end - begin) + converted_length(area, begin, end, to, piece_size) >
                max_length)
                return Converted::too_long;
        } catch (const std::bad_alloc&) {
            return Converted::no_memory_before;
        }
    }
    // Replacing lines above the view would move it; it stays where it was.
    const Pos top = area.first_visible_line();
    Pos caret = area.caret();
    Converted result = Converted::done;
    try {
        caret = convert_range(area, begin, end, caret, to, piece_size, wait);
    } catch (const std::bad_alloc&) {
        result = Converted::no_memory_part_way;
    }
    area.move_caret_keeping_view(caret);
    if (area.first_visible_line() != top) area.set_first_visible_line(top);
    return result;
}

}  // namespace

void EditorPane::convert_case(case_mapping::Case to) {
    const Pos max_length = conversion_max_length > 0 ? conversion_max_length : TextArea::max_length;
    const Converted result = convert_selection_or_text(
        *text_area, to, conversion_piece, max_length, root,
        [this](Pos bytes) { return may_be_long(bytes, edit_bytes_per_second); });
    if (result == Converted::too_long || result == Converted::no_memory_before) {
        hooks.information_box(
            QStringLiteral("Смена регистра"),
            result == Converted::too_long
                ? QStringLiteral("Регистр не изменён: текст стал бы длиннее %1 байт")
                      .arg(max_length)
                : QStringLiteral("Регистр не изменён: недостаточно памяти"));
        return;
    }
    refresh(refresh::highlighting);
    // Said only after the colours follow what did change.
    if (result == Converted::no_memory_part_way)
        hooks.information_box(
            QStringLiteral("Смена регистра"),
            QStringLiteral("Регистр изменён не во всём тексте: недостаточно памяти"));
}
