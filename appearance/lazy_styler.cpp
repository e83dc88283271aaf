#include "appearance/lazy_styler.h"

#include <algorithm>
#include <cstring>

#include "core/appearance/highlight_scan.h"

LazyStyler::LazyStyler(TextArea& a) : area(a) {}

Pos LazyStyler::first_shown_line() const {
    return area.doc_line_from_visible(area.first_visible_line());
}

Pos LazyStyler::last_shown_line() const {
    return std::min(area.line_count() - 1, area.doc_line_from_visible(area.first_visible_line() +
                                                                      area.lines_on_screen() + 1));
}

TextArea::Range LazyStyler::shown_part_of_long(Pos line, Pos line_begin, Pos line_end) const {
    TextArea::Range shown = area.shown_part(line);
    if (shown.end <= shown.begin) return {};
    shown.begin = std::max(line_begin, shown.begin - long_line_margin);
    shown.end = std::min(line_end, shown.end + long_line_margin);
    // Cut at character boundaries.
    shown.begin = area.position_before(area.position_after(shown.begin));
    if (shown.end < line_end) shown.end = area.position_after(area.position_before(shown.end));
    return shown;
}

void LazyStyler::apply(Pos begin, Pos end) {
    area.clear_marks(begin, end);
    area.add_marks(highlight_scan::style_keyword, keyword_spans);
    area.add_marks(highlight_scan::style_comment, comment_spans);
    keyword_spans.clear();
    comment_spans.clear();
}

void LazyStyler::colour_lines(Pos begin, Pos end) {
    if (end <= begin) return;
    const std::string_view text = area.view(begin, end);
    std::vector<highlight_scan::Span> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view line = text.substr(start, stop - start);
        const std::size_t hash = line.find('#');
        const std::size_t code_end = hash == std::string_view::npos ? line.size() : hash;
        found.clear();
        // Keywords inside the comment would show in the comment colour anyway.
        highlight_scan::keywords_in_stretch(line.substr(0, code_end), true, true, found);
        const Pos at = begin + Pos(start);
        for (const auto& span : found)
            keyword_spans.push_back({at + Pos(span.begin), at + Pos(span.end)});
        if (code_end < line.size())
            comment_spans.push_back({at + Pos(code_end), at + Pos(line.size())});
        start = stop + 1;
    }
    apply(begin, end);
}

void LazyStyler::colour_part(Pos line_begin, Pos line_end, Pos begin, Pos end) {
    if (end <= begin) return;
    // A '#' anywhere before the stretch's end decides the comment. memchr over the line so far
    // is cheap even on a line of many megabytes, and it moves no text.
    Pos hash = line_end;
    Pos at = line_begin;
    area.for_each_piece(line_begin, end, [&](std::string_view piece) {
        if (hash != line_end) return;
        if (const void* found = std::memchr(piece.data(), '#', piece.size()))
            hash = at + (static_cast<const char*>(found) - piece.data());
        at += static_cast<Pos>(piece.size());
    });
    if (hash < end) comment_spans.push_back({std::max(begin, hash), end});
    const Pos code_end = std::min(end, hash);
    if (begin < code_end) {
        // Widened so that every keyword touching [begin, code_end) is judged with its
        // neighbours, at character boundaries; `hash` ends the code like the line end does.
        const Pos code_limit = std::min(line_end, hash);
        Pos from = std::max(line_begin, begin - Pos(highlight_scan::keyword_context));
        Pos to = std::min(code_limit, code_end + Pos(highlight_scan::keyword_context));
        from = area.position_before(area.position_after(from));
        if (to < code_limit) to = area.position_after(area.position_before(to));
        std::vector<highlight_scan::Span> found;
        highlight_scan::keywords_in_stretch(area.view(from, to), from == line_begin,
                                            to == code_limit, found);
        for (const auto& span : found) {
            const Pos b = std::max(begin, from + Pos(span.begin));
            const Pos e = std::min(code_end, from + Pos(span.end));
            if (b < e) keyword_spans.push_back({b, e});
        }
    }
    apply(begin, end);
}

void LazyStyler::style_lines(Pos first_line, Pos last_line) {
    const Pos lines = area.line_count();
    last_line = std::min(last_line, lines - 1);
    if (first_line > last_line) return;
    const Pos begin = area.line_start(first_line);
    const Pos end = last_line + 1 < lines ? area.line_start(last_line + 1) : area.length();
    // Once styled from `begin`, the component counts everything after `end` as unstyled, so
    // what the holes held beyond `begin` is either exact now or will be asked for again.
    stretches::drop_from(holes, begin);
    area.set_styled(begin, end);
    // Runs of short lines are coloured together; a long line only where it is shown, the rest
    // of it being remembered as a hole.
    Pos run_begin = begin;
    for (Pos line = first_line; line <= last_line; ++line) {
        const Pos line_begin = area.line_start(line);
        const Pos line_end = area.line_end(line);
        if (line_end - line_begin <= long_line) continue;
        colour_lines(run_begin, line_begin);
        const TextArea::Range shown = shown_part_of_long(line, line_begin, line_end);
        colour_part(line_begin, line_end, shown.begin, shown.end);
        if (shown.end <= shown.begin) {
            stretches::add(holes, line_begin, line_end);
        } else {
            stretches::add(holes, line_begin, shown.begin);
            stretches::add(holes, shown.end, line_end);
        }
        run_begin = line + 1 < lines ? area.line_start(line + 1) : area.length();
    }
    colour_lines(run_begin, end);
}

void LazyStyler::drop_far_marks() {
    const Pos low = area.line_start(first_shown_line()) - marks_kept;
    if (low > 0 && !(!holes.empty() && holes.front().begin == 0 && holes.front().end >= low)) {
        area.clear_marks(0, low);
        stretches::add(holes, 0, low);
    }
    // Below the view the component is told to ask again.
    const Pos high = area.line_end(last_shown_line()) + marks_kept;
    const Pos styled = area.end_styled();
    if (high < styled) {
        area.clear_marks(high, styled);
        stretches::drop_from(holes, high);
        area.set_styled(high, high);
    }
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
        stretches::add(holes, start, lower);
        first_line = lower_line;
    }
    // Nor is more than the view styled below it when the request runs far past the screen.
    const Pos last_shown = last_shown_line();
    if (last_line > last_shown &&
        area.line_start(last_line) - area.line_start(first_line) > skip_threshold)
        last_line = std::max(last_shown, first_line);
    style_lines(first_line, last_line);
    drop_far_marks();
}

void LazyStyler::before_change(Pos pos, Pos length) {
    // Where a position after the change stands once it is made; inside a removed stretch: at
    // its start.
    const auto moved = [&](Pos at) {
        if (at <= pos) return at;
        return length >= 0 ? at + length : std::max(pos, at + length);
    };
    // The component lowers its end-styled position to `pos` and asks again from there. What was
    // styled beyond stays exact (marks depend on their own line and move with the text) up to
    // the first hole past `pos`, which is dropped here.
    Pos extent = changed ? restore : area.end_styled();
    for (const auto& h : holes)
        if (h.end > pos) {
            extent = std::min(extent, std::max(pos, h.begin));
            break;
        }
    restore = extent > pos ? moved(extent) : -1;
    changed_end = changed ? std::max(moved(changed_end), pos) : pos;
    if (length > 0) changed_end = std::max(changed_end, pos + length);
    changed = true;
    stretches::drop_from(holes, pos);
}

void LazyStyler::settle() {
    if (!changed) return;
    changed = false;
    const Pos restore_to = restore;
    restore = -1;
    const Pos lines = area.line_count();
    const Pos last_line = std::min(lines - 1, area.line_from_position(changed_end));
    const Pos end = area.line_end(last_line);
    // The component counts what precedes the change on its line as styled; the marks there
    // depend on the change all the same, and style_needed colours from the line's start.
    style_needed(end);
    // Only where the changed lines were coloured whole and nothing was skipped after them.
    const Pos styled = area.end_styled();
    // Nor further than marks are kept around the view.
    const Pos limit = std::min(area.length(), area.line_end(last_shown_line()) + marks_kept);
    const Pos target = std::min(restore_to, limit);
    if (target > styled && styled >= end && (holes.empty() || holes.back().end <= styled))
        area.set_styled(styled, target);
}

bool LazyStyler::view_changed() {
    drop_far_marks();
    if (holes.empty()) return false;
    const Pos first = first_shown_line();
    const Pos last = last_shown_line();
    if (holes.front().begin > area.line_end(last) || holes.back().end <= area.line_start(first))
        return false;
    bool coloured = false;
    const Pos length = area.length();
    for (Pos line = first; line <= last; ++line) {
        const Pos line_begin = area.line_start(line);
        const Pos line_end = area.line_end(line);
        TextArea::Range part{line_begin, line_end};
        if (line_end - line_begin > long_line)
            part = shown_part_of_long(line, line_begin, line_end);
        if (part.end <= part.begin && line_end > line_begin) continue;
        // The line break goes with the line, so that no crumbs of holes pile up between lines.
        const Pos through = part.end == line_end ? std::min(length, line_end + 1) : part.end;
        // The component's styled position does not move: everything before it stays as it is.
        for (const auto& s : stretches::within(holes, part.begin, through)) {
            colour_part(line_begin, line_end, s.begin, std::min(s.end, line_end));
            coloured = true;
        }
        stretches::remove(holes, part.begin, through);
    }
    return coloured;
}

void LazyStyler::style_visible() {
    // Styled here the way the component asks for it at paint time; its own colourise request
    // would repaint the whole view on every key release.
    view_changed();
    const Pos end = area.line_end(last_shown_line());
    if (area.end_styled() < end) style_needed(end);
}
