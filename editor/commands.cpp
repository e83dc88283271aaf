// Select all, the clipboard, undo and redo, and the two case conversions.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QWidget>
#include <functional>

#include "app/skerrin.h"
#include "document/document_history.h"
#include "document/file_format.h"
#include "editor/case_mapping.h"
#include "editor/scintilla.h"
#include "editor/wait_cursor.h"

namespace {

std::string_view bytes_of(const QByteArray& a) {
    return {a.constData(), static_cast<std::size_t>(a.size())};
}

// Pieces of this size are converted and replaced one after another, so no second copy of a
// huge document is ever held beside the undo history.
constexpr std::size_t conversion_piece = 1 << 20;

// Converts [begin, end) of the document as one undo step and gives where `caret` stands in the
// converted text: before the same character as before. Only the bytes that change are replaced,
// so the undo history keeps no copy of text that stays.
Pos convert_range(TextArea& area, Pos begin, Pos end, Pos caret, case_mapping::Case to,
                  WaitCursor& wait) {
    area.begin_undo_group();
    std::string piece;
    Pos growth = 0;  // of the text converted so far
    Pos new_caret = caret < begin ? caret : -1;
    for (Pos pos = begin; pos < end;) {
        wait.keep_painted();
        // The window is copied: the pointer into the component's buffer dies with the first
        // replacement. A piece ends only where the mappings look across no boundary.
        const Pos window_end = std::min<Pos>(end, pos + Pos(2 * conversion_piece));
        std::string_view window = area.view(pos, window_end);
        std::size_t cut = case_mapping::piece_end(window, conversion_piece);
        if (cut == window.size() && window_end < end) {
            // No place to cut within the window (one enormous word): take the rest whole.
            window = area.view(pos, end);
            cut = case_mapping::piece_end(window, conversion_piece);
        }
        piece.assign(window.substr(0, cut));
        const std::string converted = case_mapping::convert(piece, to);
        // Text that would grow past what the component can address stays as it is from here on.
        if (area.length() + Pos(converted.size()) - Pos(piece.size()) > TextArea::max_length) break;
        // The caret inside this piece: the final sigma, the one rule that looks around, never
        // changes a length, so the converted text before the caret is as long as its share.
        const Pos piece_begin = pos - growth;  // where this piece started before any change
        if (new_caret < 0 && caret < piece_begin + Pos(piece.size()))
            new_caret =
                pos +
                Pos(case_mapping::convert(
                        std::string_view(piece).substr(0, std::size_t(caret - piece_begin)), to)
                        .size());
        if (converted != piece) {
            // Only the stretch between the first and the last changed character is replaced.
            std::size_t prefix = 0;
            const std::size_t shorter = std::min(piece.size(), converted.size());
            while (prefix < shorter && piece[prefix] == converted[prefix]) ++prefix;
            while (prefix > 0 && (static_cast<unsigned char>(piece[prefix]) & 0xC0) == 0x80)
                --prefix;
            std::size_t suffix = 0;
            while (suffix < shorter - prefix &&
                   piece[piece.size() - 1 - suffix] == converted[converted.size() - 1 - suffix])
                ++suffix;
            while (suffix > 0 &&
                   (static_cast<unsigned char>(piece[piece.size() - suffix]) & 0xC0) == 0x80)
                --suffix;
            area.replace_range(
                pos + Pos(prefix), pos + Pos(piece.size() - suffix),
                std::string_view(converted).substr(prefix, converted.size() - suffix - prefix));
            end += Pos(converted.size()) - Pos(piece.size());
            growth += Pos(converted.size()) - Pos(piece.size());
            pos += Pos(converted.size());
        } else {
            pos += Pos(piece.size());
        }
    }
    area.end_undo_group();
    return new_caret < 0 ? caret + growth : new_caret;
}

}  // namespace

bool Skerrin::select_all() {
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
        text_area->select(length, 0);
    else
        text_area->select(0, length);
    return true;
}

bool Skerrin::copy_text() {
    const Pos begin = text_area->selection_start(), end = text_area->selection_end();
    if (begin >= end) return true;
    const std::string_view selected = text_area->view(begin, end);
    const QString text =
        QString::fromUtf8(selected.data(), static_cast<qsizetype>(selected.size()));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    return true;
}

bool Skerrin::cut_text() {
    const Pos begin = text_area->selection_start(), end = text_area->selection_end();
    if (begin >= end) return true;
    const WaitCursor wait(root, may_be_long(end - begin, edit_bytes_per_second));
    copy_text();
    // A step of its own, which a following Backspace does not join.
    text_area->begin_undo_group();
    text_area->delete_range(begin, end - begin);
    text_area->end_undo_group();
    text_area->set_empty_selection(begin);
    text_area->scroll_to_caret();
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
    return true;
}

bool Skerrin::paste_text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return true;
    QByteArray text = data->text().toUtf8();
    if (text.isEmpty()) return true;
    // Whatever the other program's line breaks, the document keeps LF alone.
    text.truncate(static_cast<qsizetype>(
        file_format::normalise_line_breaks(text.data(), static_cast<std::size_t>(text.size()))));
    const Pos begin = text_area->selection_start(), end = text_area->selection_end();
    // A paste the component could not address is refused whole, before anything changes.
    if (text_area->length() - (end - begin) + Pos(text.size()) > TextArea::max_length) return true;
    const WaitCursor wait(root, may_be_long(end - begin + Pos(text.size()), edit_bytes_per_second));
    // The deletion and the insertion are two edits, undone together as one step that text typed
    // after it does not join.
    text_area->begin_undo_group();
    if (begin < end) {
        text_area->delete_range(begin, end - begin);
        text_area->set_empty_selection(begin);
    }
    const Pos at = text_area->caret();
    text_area->insert_text(at, bytes_of(text));
    text_area->end_undo_group();
    text_area->set_caret(at + Pos(text.size()));
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
    return true;
}

bool Skerrin::undo_action() {
    if (!history->can_undo()) return true;
    // A step back to the document shown before a New or Open takes no time; a step of the
    // document's own history may be long (a big paste or replacement taken back).
    const WaitCursor wait(root, may_be_long(text_area->undo_step_bytes(), undo_bytes_per_second));
    history->undo();
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
    return true;
}

bool Skerrin::redo_action() {
    if (!history->can_redo()) return true;
    const WaitCursor wait(root, may_be_long(text_area->redo_step_bytes(), redo_bytes_per_second));
    history->redo();
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
    return true;
}

namespace {

// `may_be_long` tells long work by the bytes converted.
void convert_case(TextArea& area, case_mapping::Case to, QWidget* window,
                  const std::function<bool(Pos)>& may_be_long) {
    Pos begin = area.selection_start(), end = area.selection_end();
    if (begin >= end) {
        begin = 0;
        end = area.length();
    }
    WaitCursor wait(window, may_be_long(end - begin));
    // Replacing lines above the view would move it; it stays where it was.
    const Pos top = area.first_visible_line();
    const Pos caret = convert_range(area, begin, end, area.caret(), to, wait);
    area.set_empty_selection(caret);
    if (area.first_visible_line() != top) area.set_first_visible_line(top);
}

}  // namespace

void Skerrin::convert_to_upper() {
    convert_case(*text_area, case_mapping::Case::upper, root,
                 [this](Pos bytes) { return may_be_long(bytes, edit_bytes_per_second); });
    apply_highlighting();
}

void Skerrin::convert_to_lower() {
    convert_case(*text_area, case_mapping::Case::lower, root,
                 [this](Pos bytes) { return may_be_long(bytes, edit_bytes_per_second); });
    apply_highlighting();
}
