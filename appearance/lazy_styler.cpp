#include "appearance/lazy_styler.h"

#include <algorithm>

#include "appearance/highlight_scan.h"

LazyStyler::LazyStyler(TextArea& a) : area(a) {}

Pos LazyStyler::first_shown_line() const {
    return area.doc_line_from_visible(area.first_visible_line());
}

Pos LazyStyler::last_shown_line() const {
    return area.doc_line_from_visible(area.first_visible_line() + area.lines_on_screen() + 1);
}

void LazyStyler::style_lines(Pos first_line, Pos last_line) {
    const Pos lines = area.line_count();
    last_line = std::min(last_line, lines - 1);
    if (first_line > last_line) return;
    const Pos begin = area.line_start(first_line);
    const Pos end = last_line + 1 < lines ? area.line_start(last_line + 1) : area.length();
    // Once styled from `begin`, the component counts everything after `end` as unstyled, so
    // what the hole held beyond `begin` is either exact now or will be asked for again.
    if (hole_begin < hole_end) hole_end = std::min(hole_end, begin);
    if (end <= begin) return;
    const std::string_view text = area.view(begin, end);
    styles.assign(text.size(), static_cast<char>(highlight_scan::style_default));
    auto* out = reinterpret_cast<unsigned char*>(styles.data());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        highlight_scan::style_line(text.substr(start, stop - start), out + start);
        start = stop + 1;
    }
    area.set_styles(begin, styles);
}

void LazyStyler::style_needed(Pos pos) {
    Pos first_line = area.line_from_position(area.end_styled());
    Pos last_line = area.line_from_position(pos);
    const Pos first_shown = first_shown_line();
    // After a jump or an edit far above the view, the component asks for everything from the
    // edit on (tens of MB): style from the view instead and remember what was skipped.
    const Pos lower_line = std::min(first_shown, last_line);
    const Pos start = area.line_start(first_line);
    const Pos lower = area.line_start(lower_line);
    if (lower - start > skip_threshold) {
        hole_begin = hole_begin < hole_end ? std::min(hole_begin, start) : start;
        hole_end = std::max(hole_end, lower);
        first_line = lower_line;
    }
    // Nor is more than the view styled below it when the request runs far past the screen.
    const Pos last_shown = last_shown_line();
    if (last_line > last_shown &&
        area.line_start(last_line) - area.line_start(first_line) > skip_threshold)
        last_line = std::max(last_shown, first_line);
    style_lines(first_line, last_line);
}

void LazyStyler::before_change(Pos pos) {
    // The component lowers its end-styled position to `pos`; from there on it will ask again.
    if (hole_begin < hole_end) hole_end = std::min(hole_end, pos);
}

void LazyStyler::view_changed() {
    if (hole_begin >= hole_end) return;
    const Pos first = first_shown_line();
    const Pos last = last_shown_line();
    const Pos shown_begin = area.line_start(first);
    const Pos shown_end = area.line_end(last);
    if (hole_end <= shown_begin || hole_begin > shown_end) return;
    const Pos from = std::max(hole_begin, shown_begin);
    const Pos to = std::min(hole_end, shown_end);
    // Lines after the stretch styled here fall past the component's end-styled position; it
    // asks for them again when they are shown.
    style_lines(area.line_from_position(from), area.line_from_position(to));
}

void LazyStyler::style_visible() {
    // Styled here the way the component asks for it at paint time; its own colourise request
    // would repaint the whole view on every key release.
    view_changed();
    const Pos last = std::min(last_shown_line(), area.line_count() - 1);
    const Pos end = area.line_end(last);
    if (area.end_styled() < end) style_needed(end);
}
