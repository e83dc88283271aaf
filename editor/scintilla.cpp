#include "editor/scintilla.h"

#include "core/utf16.h"

#include <Qsci/qsciscintillabase.h>

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <new>

namespace {

// The colour marks of the colouring, in the component's indicator numbers: indicators are drawn
// in number order, so a higher number wins, and the find mark takes higher ones still.
constexpr int first_colour_mark = 8;  // kind 1 (keyword); kind k is first_colour_mark + k - 1
constexpr int colour_kinds = 3;

// The component's Qt port starts a rectangular selection on a press with Control (on X11) or
// Alt (on Windows and macOS), whatever its rectangular-modifier setting says, and Control adds
// a caret when multiple selections are on. Without those modifiers the same press, drag or
// double click makes an ordinary stretch. The release keeps Control: it only chooses between
// moving and copying a dragged selection.
class DropSelectionModifiers : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        Qt::KeyboardModifiers dropped = Qt::AltModifier;
        if (type != QEvent::MouseButtonRelease) dropped |= Qt::ControlModifier;
        if (mouse->modifiers() & dropped) mouse->setModifiers(mouse->modifiers() & ~dropped);
        return false;
    }
};

// The component's modifiers of a key press, as it reads them (the keypad flag plays no part).
int component_modifiers(Qt::KeyboardModifiers m) {
    int out = 0;
    if (m & Qt::ShiftModifier) out |= QsciScintillaBase::SCMOD_SHIFT;
    if (m & Qt::ControlModifier) out |= QsciScintillaBase::SCMOD_CTRL;
    if (m & Qt::AltModifier) out |= QsciScintillaBase::SCMOD_ALT;
    if (m & Qt::MetaModifier) out |= QsciScintillaBase::SCMOD_META;
    return out;
}

// The keys of a plain text field that are not the component's own commands. Tab: the selection,
// of however many lines, gives way to one tab (the component's own Tab indents every line of a
// selection that spans lines). Cursor keys the component does not bind with the modifiers held
// would fall through to the scroll area, which scrolls the view without moving the caret
// (Alt+Right moved the view sideways, the caret out of sight): they do nothing.
class PlainKeys : public QObject {
  public:
    PlainKeys(QObject* owner, std::function<void()> insert_tab,
              std::function<bool(int key, int modifiers)> binds)
        : QObject(owner), insert_tab(std::move(insert_tab)), binds(std::move(binds)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int modifiers = component_modifiers(key->modifiers());
        int code = 0;
        switch (key->key()) {
            case Qt::Key_Tab:
                if (modifiers) return false;
                insert_tab();
                return true;
            case Qt::Key_Up:
                code = QsciScintillaBase::SCK_UP;
                break;
            case Qt::Key_Down:
                code = QsciScintillaBase::SCK_DOWN;
                break;
            case Qt::Key_Left:
                code = QsciScintillaBase::SCK_LEFT;
                break;
            case Qt::Key_Right:
                code = QsciScintillaBase::SCK_RIGHT;
                break;
            case Qt::Key_PageUp:
                code = QsciScintillaBase::SCK_PRIOR;
                break;
            case Qt::Key_PageDown:
                code = QsciScintillaBase::SCK_NEXT;
                break;
            case Qt::Key_Home:
                code = QsciScintillaBase::SCK_HOME;
                break;
            case Qt::Key_End:
                code = QsciScintillaBase::SCK_END;
                break;
            default:
                return false;
        }
        if (binds(code, modifiers)) return false;
        key->accept();
        return true;
    }

  private:
    std::function<void()> insert_tab;
    std::function<bool(int, int)> binds;
};
}  // namespace

// Each input event that can make the component edit by itself starts a step of the undo ledger.
class InputEvents : public QObject {
  public:
    InputEvents(QObject* owner, TextArea& area) : QObject(owner), area(area) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::InputMethod:
            case QEvent::Drop:
                area.count_input_event();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    TextArea& area;
};

TextArea::TextArea(QWidget* parent)
    : sci(new QsciScintillaBase(parent)), context(std::make_unique<DropSelectionModifiers>()) {
    direct = reinterpret_cast<DirectFunction>(
        sci->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTFUNCTION));
    direct_handle = sci->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTPOINTER);
    // The document comes first: what belongs to it (code page, line ends, tabs, undo) is set on
    // the one the view shows.
    show_unstyled_document();
    configure_document();
    configure_view();
    configure_colouring();
    turn_off_foreign_gestures();
    use_plain_text_keys();
    connect_notifications();
}

// A document without a style buffer. Style changes also made the component lay a changed line
// out a second time per key, which on a long line is the whole cost of typing.
void TextArea::show_unstyled_document() {
    const std::intptr_t doc = send(QsciScintillaBase::SCI_CREATEDOCUMENT, 0,
                                   QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    send(QsciScintillaBase::SCI_SETDOCPOINTER, 0, doc);
    send(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0, doc);  // the view holds it now
}

// No margins and no horizontal scroll bar (the gutter and the wrap stand in for them), pasted
// line ends made LF, and every line on screen keeping its layout between paints, not only the
// caret's.
void TextArea::configure_view() {
    sci->setObjectName("text_area");
    sci->setFrameShape(QFrame::NoFrame);
    send(QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_PAGE);
    send(QsciScintillaBase::SCI_SETPASTECONVERTENDINGS, 1);
    send(QsciScintillaBase::SCI_SETWRAPMODE, QsciScintillaBase::SC_WRAP_NONE);
    for (int margin = 0; margin < 5; ++margin)
        send(QsciScintillaBase::SCI_SETMARGINWIDTHN, margin, 0);
    send(QsciScintillaBase::SCI_SETMARGINLEFT, 0, 0);
    send(QsciScintillaBase::SCI_SETHSCROLLBAR, 0);
    sci->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sci->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Past the last line the view may not scroll, as in a plain text widget.
    send(QsciScintillaBase::SCI_SETENDATLASTLINE, 1);
}

// Container styling: this program colours the text itself, lazily, for what is shown, with
// marks that colour the text of their runs.
void TextArea::configure_colouring() {
    for (int kind = 1; kind <= colour_kinds; ++kind)
        send(QsciScintillaBase::SCI_INDICSETSTYLE, first_colour_mark + kind - 1,
             QsciScintillaBase::INDIC_TEXTFORE);
    send(QsciScintillaBase::SCI_SETLEXER, 0);
    // Selected text keeps its style's text colour; only the background marks the selection.
    send(QsciScintillaBase::SCI_SETSELFORE, 0, 0);
    send(QsciScintillaBase::SCI_SETSELBACK, 1, static_cast<std::intptr_t>([] {
             const QColor c = QPalette().color(QPalette::Active, QPalette::Highlight);
             return c.red() | (c.green() << 8) | (c.blue() << 16);
         }()));
}

void TextArea::connect_notifications() {
    // Only the before-change notifications: the after-change one feeds the component's
    // accessibility hook, which counts characters from the start of the document on every edit
    // (0.66 s a keystroke in the middle of 100 MB). Inside a before-delete the doomed text is
    // still readable; inserted bytes are in place by the next notification or event.
    send(QsciScintillaBase::SCI_SETMODEVENTMASK,
         QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE);
    QObject::connect(
        sci, &QsciScintillaBase::SCN_MODIFIED, context.get(),
        [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            if (type &
                (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)) {
                if (type & QsciScintillaBase::SC_PERFORMED_UNDO) {
                    ledger.undone();
                } else if (type & QsciScintillaBase::SC_PERFORMED_REDO) {
                    ledger.redone();
                } else {
                    ledger.record(length, group_depth > 0 ? group_step : step_serial);
                    redo_steps = 0;
                    if (on_new_edit) on_new_edit();
                }
            }
            if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) {
                if (accessibility_watch.before_insert)
                    accessibility_watch.before_insert(position, length);
                if (on_before_insert) on_before_insert(position, length);
            } else if (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) {
                if (accessibility_watch.before_delete)
                    accessibility_watch.before_delete(position, length);
                if (on_before_delete) on_before_delete(position, length);
            }
            // What stands before an edit keeps its code units. Dropped only now: until the edit
            // is made the anchor is still exact, and the watch's count for this edit starts
            // from it. Undoing a replace all walks its edits backwards, and on a long line each
            // would otherwise count from the line's start (quadratic on 20 MB).
            if (utf16_anchor.pos > position) utf16_anchor = {};
        });
    auto* input = new InputEvents(context.get(), *this);
    sci->installEventFilter(input);
    viewport()->installEventFilter(input);
    QObject::connect(sci, &QsciScintillaBase::SCN_PAINTED, context.get(), [this] {
        if (!caret_after_paint) return;
        caret_after_paint = false;
        // Told inside the paint: the scroll, which repaints, goes after it.
        QMetaObject::invokeMethod(
            context.get(), [this] { scroll_to_caret(); }, Qt::QueuedConnection);
    });
    QObject::connect(sci, &QsciScintillaBase::SCN_STYLENEEDED, context.get(), [this](int position) {
        if (on_style_needed) on_style_needed(position);
    });
    QObject::connect(sci, &QsciScintillaBase::SCN_UPDATEUI, context.get(), [this](int) {
        if (accessibility_watch.update_ui) accessibility_watch.update_ui();
        if (on_update_ui) on_update_ui();
    });
}

TextArea::~TextArea() {
    // The connections and the mouse filter go first: the widget belongs to its parent and may
    // still send a notification while it is torn down.
    context.reset();
    for (std::future<void>& f : freeing) f.wait();
}

void TextArea::turn_off_foreign_gestures() {
    // Its own English menu, whose items do nothing in this build.
    send(QsciScintillaBase::SCI_USEPOPUP, QsciScintillaBase::SC_POPUP_NEVER);
    // One stretch or none: no added carets on Ctrl+click, no rectangles by keys or mouse.
    send(QsciScintillaBase::SCI_SETMULTIPLESELECTION, 0);
    send(QsciScintillaBase::SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 0);
    viewport()->installEventFilter(context.get());
    constexpr std::uintptr_t alt_shift =
        std::uintptr_t(QsciScintillaBase::SCMOD_ALT | QsciScintillaBase::SCMOD_SHIFT) << 16;
    for (std::uintptr_t key :
         {QsciScintillaBase::SCK_DOWN, QsciScintillaBase::SCK_UP, QsciScintillaBase::SCK_LEFT,
          QsciScintillaBase::SCK_RIGHT, QsciScintillaBase::SCK_HOME, QsciScintillaBase::SCK_END,
          QsciScintillaBase::SCK_PRIOR, QsciScintillaBase::SCK_NEXT})
        send(QsciScintillaBase::SCI_CLEARCMDKEY, key | alt_shift);
    // Insertion only: the Insert key no longer switches to overtype.
    send(QsciScintillaBase::SCI_CLEARCMDKEY, QsciScintillaBase::SCK_INSERT);
    send(QsciScintillaBase::SCI_SETOVERTYPE, 0);
}

QAbstractScrollArea* TextArea::widget() const {
    return sci;
}
QWidget* TextArea::viewport() const {
    return sci->viewport();
}

std::intptr_t TextArea::send(unsigned message, std::uintptr_t w, std::intptr_t l) const {
    // The direct entry returns a pointer-sized result; SendScintilla's `long` is 32 bits on
    // Windows, too small for pointers and for positions past 2 GB.
    return direct(direct_handle, message, w, l);
}

Pos TextArea::length() const {
    return send(QsciScintillaBase::SCI_GETLENGTH);
}
Pos TextArea::line_count() const {
    return send(QsciScintillaBase::SCI_GETLINECOUNT);
}
Pos TextArea::line_from_position(Pos pos) const {
    return send(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
}
Pos TextArea::line_start(Pos line) const {
    return send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
}
Pos TextArea::line_end(Pos line) const {
    return send(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
}

std::string_view TextArea::view(Pos begin, Pos end) const {
    // The component checks no range: past its text it points past its buffer, and with no
    // buffer yet it gives null.
    begin = std::max<Pos>(begin, 0);
    end = std::min(end, length());
    if (end <= begin) return {};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the component answers with an address.
    auto* ptr = reinterpret_cast<const char*>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, begin, end - begin));
    if (ptr == nullptr) return {};
    return {ptr, static_cast<std::size_t>(end - begin)};
}

void TextArea::for_each_piece(const std::function<void(std::string_view)>& chunk) const {
    const Pos len = length();
    const Pos gap = std::min<Pos>(send(QsciScintillaBase::SCI_GETGAPPOSITION), len);
    if (gap > 0) chunk(view(0, gap));
    if (len > gap) chunk(view(gap, len));
}

void TextArea::for_each_piece(Pos begin, Pos end,
                              const std::function<void(std::string_view)>& chunk) const {
    end = std::min(end, length());
    if (end <= begin) return;
    const Pos gap = send(QsciScintillaBase::SCI_GETGAPPOSITION);
    if (begin < gap && gap < end) {
        chunk(view(begin, gap));
        chunk(view(gap, end));
    } else {
        chunk(view(begin, end));
    }
}

Pos TextArea::gap_position() const {
    return send(QsciScintillaBase::SCI_GETGAPPOSITION);
}

void TextArea::move_gap_to(Pos pos) {
    const Pos len = length();
    pos = std::clamp<Pos>(pos, 0, len);
    if (pos == gap_position()) return;
    // The component moves its gap only to the start of a range asked for across it, or to the
    // end for the whole text: past a gap before `pos`, it goes to the end first.
    if (gap_position() < pos) send(QsciScintillaBase::SCI_GETCHARACTERPOINTER);
    if (pos < len)
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<std::uintptr_t>(pos),
             len - pos + 1);
}

std::string TextArea::text() const {
    std::string out;
    out.reserve(static_cast<std::size_t>(length()));
    for_each_piece([&](std::string_view piece) { out.append(piece); });
    return out;
}

Pos TextArea::position_before(Pos pos) const {
    return send(QsciScintillaBase::SCI_POSITIONBEFORE, pos);
}
Pos TextArea::position_after(Pos pos) const {
    return send(QsciScintillaBase::SCI_POSITIONAFTER, pos);
}

void TextArea::clear_all() {
    send(QsciScintillaBase::SCI_CLEARALL);
}
void TextArea::add_text(std::string_view bytes) {
    send(QsciScintillaBase::SCI_ADDTEXT, bytes.size(),
         reinterpret_cast<std::intptr_t>(bytes.data()));
}
void TextArea::reserve(Pos bytes) {
    send(QsciScintillaBase::SCI_ALLOCATE, bytes);
}
void TextArea::insert_text(Pos pos, std::string_view bytes) {
    // SCI_INSERTTEXT stops at a NUL; the target API takes a length.
    send(QsciScintillaBase::SCI_SETTARGETRANGE, pos, pos);
    send(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(),
         reinterpret_cast<std::intptr_t>(bytes.data()));
}
void TextArea::delete_range(Pos pos, Pos len) {
    send(QsciScintillaBase::SCI_DELETERANGE, pos, len);
}
void TextArea::undo() {
    if (!can_undo()) return;
    send(QsciScintillaBase::SCI_UNDO);
    ++redo_steps;
}
void TextArea::redo() {
    if (!can_redo()) return;
    send(QsciScintillaBase::SCI_REDO);
    --redo_steps;
}
bool TextArea::can_undo() const {
    return send(QsciScintillaBase::SCI_CANUNDO) != 0;
}
bool TextArea::can_redo() const {
    return redo_steps > 0 && send(QsciScintillaBase::SCI_CANREDO) != 0;
}
void TextArea::forget_redo() {
    redo_steps = 0;
}
void TextArea::empty_undo_history() {
    send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    redo_steps = 0;
    ledger.clear();
}
Pos TextArea::undo_step_bytes() const {
    return can_undo() ? ledger.undo_bytes() : 0;
}
Pos TextArea::redo_step_bytes() const {
    return can_redo() ? ledger.redo_bytes() : 0;
}
void TextArea::replace_range(Pos begin, Pos end, std::string_view bytes) {
    send(QsciScintillaBase::SCI_SETTARGETRANGE, begin, end);
    send(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(),
         reinterpret_cast<std::intptr_t>(bytes.data()));
}
void TextArea::set_save_point() {
    send(QsciScintillaBase::SCI_SETSAVEPOINT);
}
bool TextArea::at_save_point() const {
    return send(QsciScintillaBase::SCI_GETMODIFY) == 0;
}
void TextArea::set_read_only(bool on) {
    send(QsciScintillaBase::SCI_SETREADONLY, on ? 1 : 0);
}
bool TextArea::read_only() const {
    return send(QsciScintillaBase::SCI_GETREADONLY) != 0;
}
void TextArea::begin_undo_group() {
    if (group_depth++ == 0) group_step = ++step_serial;
    send(QsciScintillaBase::SCI_BEGINUNDOACTION);
}
void TextArea::end_undo_group() {
    send(QsciScintillaBase::SCI_ENDUNDOACTION);
    // What follows the group is a step of its own.
    if (--group_depth == 0) ++step_serial;
}
void TextArea::replace_selection(std::string_view bytes) {
    // SCI_REPLACESEL stops at a NUL; the target takes a length.
    send(QsciScintillaBase::SCI_TARGETFROMSELECTION);
    send(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(),
         reinterpret_cast<std::intptr_t>(bytes.data()));
    send(QsciScintillaBase::SCI_SETEMPTYSELECTION, send(QsciScintillaBase::SCI_GETTARGETEND));
}

Pos TextArea::caret() const {
    return send(QsciScintillaBase::SCI_GETCURRENTPOS);
}
void TextArea::move_caret_and_show(Pos pos) {
    send(QsciScintillaBase::SCI_GOTOPOS, pos);
}
Pos TextArea::selection_start() const {
    return send(QsciScintillaBase::SCI_GETSELECTIONSTART);
}
Pos TextArea::selection_end() const {
    return send(QsciScintillaBase::SCI_GETSELECTIONEND);
}
void TextArea::select_keeping_view(Pos anchor, Pos caret) {
    send(QsciScintillaBase::SCI_SETSELECTION, caret, anchor);
}
void TextArea::move_caret_keeping_view(Pos pos) {
    send(QsciScintillaBase::SCI_SETEMPTYSELECTION, pos);
}
void TextArea::scroll_to_caret() {
    send(QsciScintillaBase::SCI_SCROLLCARET);
}
Pos TextArea::first_visible_line() const {
    return send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
}
void TextArea::set_first_visible_line(Pos row) {
    send(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, row);
}
Pos TextArea::lines_on_screen() const {
    return send(QsciScintillaBase::SCI_LINESONSCREEN);
}
Pos TextArea::doc_line_from_visible(Pos row) const {
    return send(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, row);
}
Pos TextArea::visible_from_doc_line(Pos line) const {
    return send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line);
}
int TextArea::text_height() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
}
int TextArea::x_offset() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_GETXOFFSET));
}
void TextArea::scroll_sideways(int pixels) {
    const int offset = x_offset();
    const Pos first_row = first_visible_line();
    const Pos last_line =
        std::min(line_count() - 1, doc_line_from_visible(first_row + lines_on_screen()));
    int widest = 0;
    for (Pos line = doc_line_from_visible(first_row); line <= last_line; ++line)
        widest = std::max(widest, x_from_position(line_end(line)) + offset);
    // Room for the caret after the longest line's end.
    const int furthest = std::max(0, widest + text_width(" ") - viewport()->width());
    const int target = std::clamp(offset + pixels, 0, std::max(furthest, offset));
    if (target != offset)
        send(QsciScintillaBase::SCI_SETXOFFSET, static_cast<std::uintptr_t>(target));
}

int TextArea::tab_width() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_GETTABWIDTH));
}
void TextArea::set_wrap(bool word) {
    send(QsciScintillaBase::SCI_SETWRAPMODE,
         word ? QsciScintillaBase::SC_WRAP_WORD : QsciScintillaBase::SC_WRAP_NONE);
    // Switching the wrap mode resets the vertical bar to "as needed", which hides it while the
    // text fits; the pane keeps its bar at all times.
    sci->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
void TextArea::show_caret_after_relayout() {
    // After a change of wrap or font the component knows the display rows only of the lines it
    // has wrapped again, and it wraps only as it paints (the lines shown) and, a slice at a
    // time, when idle. A scroll to the caret before then is measured on the old rows: wrap
    // turned on over a long line left the view at the line's start, the caret at its end off
    // screen. So the start of the caret's line is put on screen first (at the top, where it is
    // not there already), in the old rows, which are consistent if stale; a paint lays the
    // lines shown out again, keeping the line at the top whatever the rows above it become,
    // and the scroll to the caret that follows is measured on the new rows. The scroll waits
    // for the end of the paint: the command itself paints nothing.
    const Pos row = visible_from_doc_line(line_from_position(caret()));
    const Pos top = first_visible_line();
    if (row < top || row >= top + lines_on_screen()) set_first_visible_line(row);
    caret_after_paint = true;
    sci->viewport()->update();
}
void TextArea::set_layout_cache(int level) {
    send(QsciScintillaBase::SCI_SETLAYOUTCACHE, static_cast<std::uintptr_t>(level));
}
void TextArea::set_position_cache(int entries) {
    send(QsciScintillaBase::SCI_SETPOSITIONCACHE, static_cast<std::uintptr_t>(entries));
}
bool TextArea::wraps() const {
    return send(QsciScintillaBase::SCI_GETWRAPMODE) != QsciScintillaBase::SC_WRAP_NONE;
}
int TextArea::x_from_position(Pos pos) const {
    return static_cast<int>(send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos));
}
int TextArea::y_from_position(Pos pos) const {
    return static_cast<int>(send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos));
}
int TextArea::text_width(std::string_view text) const {
    const std::string z(text);
    return static_cast<int>(send(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT,
                                 reinterpret_cast<std::intptr_t>(z.c_str())));
}

int TextArea::selection_count() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_GETSELECTIONS));
}
bool TextArea::selection_is_rectangle() const {
    return send(QsciScintillaBase::SCI_SELECTIONISRECTANGLE) != 0;
}
bool TextArea::selects_a_stream() const {
    return send(QsciScintillaBase::SCI_GETSELECTIONMODE) == QsciScintillaBase::SC_SEL_STREAM;
}
Pos TextArea::anchor() const {
    return send(QsciScintillaBase::SCI_GETANCHOR);
}
int TextArea::zoom() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_GETZOOM));
}
bool TextArea::overtype() const {
    return send(QsciScintillaBase::SCI_GETOVERTYPE) != 0;
}
int TextArea::notification_mask() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_GETMODEVENTMASK));
}

bool TextArea::selection_empty() const {
    return send(QsciScintillaBase::SCI_GETSELECTIONEMPTY) != 0;
}
void TextArea::select_and_show(Pos anchor, Pos caret) {
    send(QsciScintillaBase::SCI_SETSEL, anchor, caret);
}
void TextArea::scroll_range(Pos secondary, Pos primary) {
    send(QsciScintillaBase::SCI_SCROLLRANGE, secondary, primary);
}

TextArea::Range TextArea::shown_part(Pos line) const {
    if (line < 0 || line >= line_count()) return {};
    const Pos first_row = first_visible_line();
    const Pos last_row = first_row + lines_on_screen();  // the partly shown row below too
    const Pos line_row = visible_from_doc_line(line);
    const Pos rows = send(QsciScintillaBase::SCI_WRAPCOUNT, line);
    const Pos from_row = std::max(first_row, line_row);
    const Pos to_row = std::min(last_row, line_row + rows - 1);
    if (from_row > to_row) return {};
    const int height = text_height();
    const auto y = [&](Pos row) {
        return static_cast<std::intptr_t>((row - first_row) * height + height / 2);
    };
    // The nearest character boundaries to the edges: the characters cut by them are shown too.
    const Pos begin =
        std::max(line_start(line),
                 position_before(send(QsciScintillaBase::SCI_POSITIONFROMPOINT, 0, y(from_row))));
    Pos end = send(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                   static_cast<std::uintptr_t>(viewport()->width()), y(to_row));
    end = std::min(position_after(end), line_end(line));
    return {begin, std::max(begin, end)};
}

Pos TextArea::end_styled() const {
    return send(QsciScintillaBase::SCI_GETENDSTYLED);
}
void TextArea::set_styles(Pos begin, std::string_view styles) {
    send(QsciScintillaBase::SCI_STARTSTYLING, begin, 0);
    send(QsciScintillaBase::SCI_SETSTYLINGEX, styles.size(),
         reinterpret_cast<std::intptr_t>(styles.data()));
}

namespace {
std::intptr_t bgr(std::string_view hex) {
    const QColor c(QString::fromLatin1(hex.data(), static_cast<int>(hex.size())));
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}
std::string hex(std::intptr_t bgr_value) {
    const QColor c(int(bgr_value & 0xFF), int((bgr_value >> 8) & 0xFF),
                   int((bgr_value >> 16) & 0xFF));
    return c.name().toStdString();
}
}  // namespace

std::string TextArea::style_fore(int style) const {
    return hex(send(QsciScintillaBase::SCI_STYLEGETFORE, style));
}
std::string TextArea::style_back(int style) const {
    return hex(send(QsciScintillaBase::SCI_STYLEGETBACK, style));
}
std::string TextArea::caret_colour() const {
    return hex(send(QsciScintillaBase::SCI_GETCARETFORE));
}

void TextArea::set_style_colours(int style, std::string_view fore, std::string_view back) {
    send(QsciScintillaBase::SCI_STYLESETFORE, style, bgr(fore));
    send(QsciScintillaBase::SCI_STYLESETBACK, style, bgr(back));
}
void TextArea::set_caret_colour(std::string_view colour) {
    send(QsciScintillaBase::SCI_SETCARETFORE, bgr(colour));
}
std::string TextArea::style_font(int style) const {
    std::string name(static_cast<std::size_t>(send(QsciScintillaBase::SCI_STYLEGETFONT, style)),
                     '\0');
    std::string buffer(name.size() + 1, '\0');
    send(QsciScintillaBase::SCI_STYLEGETFONT, style,
         reinterpret_cast<std::intptr_t>(buffer.data()));
    buffer.resize(name.size());
    return buffer;
}
int TextArea::style_size(int style) const {
    return static_cast<int>(send(QsciScintillaBase::SCI_STYLEGETSIZE, style));
}
void TextArea::set_font(const std::string& family, int points) {
    for (int style : {static_cast<int>(QsciScintillaBase::STYLE_DEFAULT), 0, 1, 2, 3}) {
        send(QsciScintillaBase::SCI_STYLESETFONT, style,
             reinterpret_cast<std::intptr_t>(family.c_str()));
        send(QsciScintillaBase::SCI_STYLESETSIZE, style, points);
        send(QsciScintillaBase::SCI_STYLESETBOLD, style, 0);
        send(QsciScintillaBase::SCI_STYLESETITALIC, style, 0);
    }
    set_tab_stops();
}

void TextArea::set_tab_stops() {
    // The component puts a tab stop every so many whole widths of a space of the default style,
    // and a space is about half a digit in the proportional families: the count is the one
    // nearest to eight digits, from the two widths as the component measures them. No count
    // is exact there (0.25 px short per stop at worst here); a default style of another size
    // cannot mend it, since Qt draws fractional point sizes at whole pixel sizes.
    const auto width = [this](char ch) {
        // Widths come back cut to whole pixels: runs of 64 keep 1/64 of a pixel.
        const std::string run(64, ch);
        return static_cast<double>(send(QsciScintillaBase::SCI_TEXTWIDTH,
                                        QsciScintillaBase::STYLE_DEFAULT,
                                        reinterpret_cast<std::intptr_t>(run.c_str())));
    };
    const double eight_digits = 8 * width('0'), space = width(' ');
    const long count = space > 0 ? std::max(1L, std::lround(eight_digits / space)) : 8;
    tab_stops = static_cast<int>(count);
    send(QsciScintillaBase::SCI_SETTABWIDTH, static_cast<std::uintptr_t>(count));
}

void TextArea::configure_document() {
    send(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    send(QsciScintillaBase::SCI_SETEOLMODE, QsciScintillaBase::SC_EOL_LF);
    send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    send(QsciScintillaBase::SCI_SETTABWIDTH, static_cast<std::uintptr_t>(tab_stops));
    send(QsciScintillaBase::SCI_SETUSETABS, 1);
}

std::intptr_t TextArea::make(unsigned message, std::uintptr_t w, std::intptr_t l) {
    if (!maker) {
        maker = new QsciScintillaBase(sci);
        maker->setObjectName("document_maker");
        maker->hide();
        maker_direct = reinterpret_cast<DirectFunction>(
            maker->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTFUNCTION));
        maker_handle = maker->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTPOINTER);
    }
    return maker_direct(maker_handle, message, w, l);
}

TextArea::Document TextArea::document() const {
    return send(QsciScintillaBase::SCI_GETDOCPOINTER);
}
TextArea::Document TextArea::create_document() {
    return make(QsciScintillaBase::SCI_CREATEDOCUMENT, 0,
                QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
}
void TextArea::hold(Document doc) {
    send(QsciScintillaBase::SCI_ADDREFDOCUMENT, 0, doc);
}
void TextArea::release(Document doc) {
    const auto made = loaded.find(doc);
    // The one shown is held by the view too.
    if (made == loaded.end() || doc == document()) {
        send(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0, doc);
        return;
    }
    ILoader* loader = made->second;
    loaded.erase(made);
    free_aside(loader);
}

TextArea::ViewState TextArea::leave_document() {
    return {anchor(), caret(), first_visible_line(), x_offset(), redo_steps, std::move(ledger)};
}

void TextArea::show_document(Document doc, ViewState state) {
    // A document left keeps its index of code units, if it has one, so that coming back to it
    // (an undo over an open) does not count it again: about 2 s for 1 GB. The index goes with the
    // document, or when it is shown with no client to ask (see the accessibility watch).
    indexed = 0;
    utf16_anchor = {};
    send(QsciScintillaBase::SCI_SETDOCPOINTER, 0, doc);
    configure_document();
    redo_steps = state.redo_steps;
    ledger = std::move(state.ledger);
    select_keeping_view(state.anchor, state.caret);
    set_first_visible_line(state.first_visible_line);
    send(QsciScintillaBase::SCI_SETXOFFSET, static_cast<std::uintptr_t>(state.x_offset));
    if (accessibility_watch.document_shown) accessibility_watch.document_shown();
}

void TextArea::index_utf16() const {
    const Document doc = document();
    if (indexed == doc) return;
    utf16_anchor = {};
    // Made once per document: one that kept its index while another was shown has it still.
    if (!keeps_utf16_index())
        send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX,
             QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    indexed = doc;
}

Pos TextArea::utf16_length() const {
    index_utf16();
    return send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                static_cast<std::uintptr_t>(line_count()),
                QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

Pos TextArea::utf16_from_position(Pos pos) const {
    index_utf16();
    pos = std::clamp<Pos>(pos, 0, length());
    const Pos line = line_from_position(pos);
    Pos from = line_start(line);
    Pos units =
        send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<std::uintptr_t>(line),
             QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    // The component's index knows line starts only: within a line the count starts from the
    // nearer of its start and the last place converted (on a long line, the caret's).
    if (utf16_anchor.pos >= 0 && std::abs(utf16_anchor.pos - pos) < pos - from) {
        from = utf16_anchor.pos;
        units = utf16_anchor.units;
    }
    // Counted here rather than by SCI_COUNTCODEUNITS, which steps one character at a time.
    if (from <= pos)
        for_each_piece(from, pos, [&](std::string_view piece) { units += utf16::units(piece); });
    else
        for_each_piece(pos, from, [&](std::string_view piece) { units -= utf16::units(piece); });
    const std::string_view at = view(pos, pos + 1);
    if (at.empty() || (static_cast<unsigned char>(at[0]) & 0xC0) != 0x80)
        utf16_anchor = {pos, units};
    return units;
}

Pos TextArea::position_from_utf16(Pos offset) const {
    index_utf16();
    offset = std::clamp<Pos>(offset, 0, utf16_length());
    const Pos line =
        send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, static_cast<std::uintptr_t>(offset),
             QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    const Pos line_units =
        send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<std::uintptr_t>(line),
             QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    Pos pos = line_start(line);
    Pos left = offset - line_units;
    // Forward from the last place converted where it stands on this line before the offset.
    if (utf16_anchor.pos >= pos && utf16_anchor.units >= line_units &&
        utf16_anchor.units <= offset) {
        pos = utf16_anchor.pos;
        left = offset - utf16_anchor.units;
    }
    // Not SCI_POSITIONRELATIVECODEUNITS: asked for an offset inside a surrogate pair, it walks on
    // to the end of the document and answers 0.
    bool done = false;
    for_each_piece(pos, line_start(line + 1), [&](std::string_view piece) {
        if (done) return;
        const utf16::Prefix p = utf16::prefix(piece, left);
        pos += static_cast<Pos>(p.bytes);
        left -= p.units;
        done = p.bytes < piece.size();
    });
    utf16_anchor = {pos, offset - left};
    return pos;
}

void TextArea::drop_utf16_index() {
    // Only this adapter makes the index, once per document: one release frees it.
    if (keeps_utf16_index())
        send(QsciScintillaBase::SCI_RELEASELINECHARACTERINDEX,
             QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    indexed = 0;
    utf16_anchor = {};
}

bool TextArea::keeps_utf16_index() const {
    return (send(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) &
            QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16) != 0;
}

Pos TextArea::character_at_point(int x, int y) const {
    return send(QsciScintillaBase::SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<std::uintptr_t>(x),
                y);
}

// The component's loader interface, as its ILoader.h declares it (this build of the component
// does not install that header): the same class, so the same type.
#ifndef SCI_METHOD
#ifdef _WIN32
#define SCI_METHOD __stdcall
#else
#define SCI_METHOD
#endif
#endif
class ILoader {
  public:
    virtual int SCI_METHOD Release() = 0;
    // Returns a status code from SC_STATUS_*
    virtual int SCI_METHOD AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* SCI_METHOD ConvertToDocument() = 0;
};

std::unique_ptr<TextArea::Loader> TextArea::create_loader() {
    if (!loader_maker) {
        loader_maker = std::make_unique<QsciScintillaBase>();
        loader_maker->setObjectName("loader_maker");
        loader_direct = reinterpret_cast<DirectFunction>(
            loader_maker->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTFUNCTION));
        loader_handle =
            loader_maker->SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTPOINTER);
    }
    return std::unique_ptr<Loader>(new Loader(*this));
}

bool TextArea::Loader::start(Pos bytes) {
    // The message makes a document and touches nothing of the view it is sent to but that
    // view's line map, which nothing else reads.
    const std::lock_guard one_at_a_time(area.loader_making);
    try {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the component answers with an address.
        loader = reinterpret_cast<ILoader*>(area.loader_direct(
            area.loader_handle, QsciScintillaBase::SCI_CREATELOADER,
            static_cast<std::uintptr_t>(bytes), QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
    } catch (const std::bad_alloc&) {
        loader = nullptr;
    }
    return loader != nullptr;
}

void TextArea::free_aside(ILoader* loader) {
    std::erase_if(freeing, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // No view watches the document any more: its last hold can go on any thread.
    freeing.push_back(std::async(std::launch::async, [loader] { loader->Release(); }));
}

void TextArea::Loader::release_here() {
    if (loader) loader->Release();
    loader = nullptr;
}

void TextArea::outlive(std::future<void> work) {
    freeing.push_back(std::move(work));
}

TextArea::Loader::~Loader() {
    if (loader) area.free_aside(loader);
}

bool TextArea::Loader::add(std::string_view bytes) {
    return loader->AddData(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())) == 0;
}

void TextArea::Loader::index_utf16() {
    // Patch 0016: the loader's document is indexed without the view it is sent to.
    constexpr unsigned allocate_loader_line_character_index = 2990;
    const std::lock_guard one_at_a_time(area.loader_making);
    area.loader_direct(area.loader_handle, allocate_loader_line_character_index,
                       reinterpret_cast<std::uintptr_t>(loader),
                       QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

TextArea::Document TextArea::Loader::finish() {
    const auto doc = reinterpret_cast<Document>(loader->ConvertToDocument());
    area.loaded[doc] = loader;
    loader = nullptr;  // the loader's reference is the document's now
    return doc;
}

namespace {
// The two indicators of the find mark, the last of those free for the program: indicators are
// drawn in number order, so these come above any the colouring may use.
constexpr int find_mark_box = 30;   // the background, under the text and over the selection
constexpr int find_mark_text = 31;  // the text colour, over every style's
}  // namespace

void TextArea::set_find_mark_colours(std::string_view back, std::string_view fore) {
    send(QsciScintillaBase::SCI_INDICSETSTYLE, find_mark_box, QsciScintillaBase::INDIC_FULLBOX);
    send(QsciScintillaBase::SCI_INDICSETFORE, find_mark_box, bgr(back));
    send(QsciScintillaBase::SCI_INDICSETALPHA, find_mark_box, 255);
    send(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, find_mark_box, 255);
    send(QsciScintillaBase::SCI_INDICSETUNDER, find_mark_box, 1);
    send(QsciScintillaBase::SCI_INDICSETSTYLE, find_mark_text, QsciScintillaBase::INDIC_TEXTFORE);
    send(QsciScintillaBase::SCI_INDICSETFORE, find_mark_text, bgr(fore));
}

void TextArea::set_find_mark(Pos begin, Pos end) {
    for (int indicator : {find_mark_box, find_mark_text}) {
        send(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        send(QsciScintillaBase::SCI_INDICATORFILLRANGE, begin, end - begin);
    }
}

void TextArea::clear_find_mark() {
    const Pos len = length();
    for (int indicator : {find_mark_box, find_mark_text}) {
        send(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, len);
    }
}

TextArea::Range TextArea::find_mark() const {
    const Pos len = length();
    Pos begin = 0;
    if (len == 0) return {};
    if (!send(QsciScintillaBase::SCI_INDICATORVALUEAT, find_mark_text, 0))
        begin = send(QsciScintillaBase::SCI_INDICATOREND, find_mark_text, 0);
    if (begin >= len || !send(QsciScintillaBase::SCI_INDICATORVALUEAT, find_mark_text, begin))
        return {};
    return {begin, send(QsciScintillaBase::SCI_INDICATOREND, find_mark_text, begin)};
}

std::string TextArea::find_mark_back() const {
    return hex(send(QsciScintillaBase::SCI_INDICGETFORE, find_mark_box));
}
std::string TextArea::find_mark_fore() const {
    return hex(send(QsciScintillaBase::SCI_INDICGETFORE, find_mark_text));
}

void TextArea::set_mark_colour(int kind, std::string_view fore) {
    send(QsciScintillaBase::SCI_INDICSETFORE, first_colour_mark + kind - 1, bgr(fore));
}

std::string TextArea::mark_colour(int kind) const {
    return hex(send(QsciScintillaBase::SCI_INDICGETFORE, first_colour_mark + kind - 1));
}

void TextArea::clear_marks(Pos begin, Pos end) {
    if (end <= begin) return;
    for (int kind = 1; kind <= colour_kinds; ++kind) {
        send(QsciScintillaBase::SCI_SETINDICATORCURRENT, first_colour_mark + kind - 1);
        send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, begin, end - begin);
    }
}

void TextArea::add_marks(int kind, const std::vector<Range>& spans) {
    if (spans.empty()) return;
    send(QsciScintillaBase::SCI_SETINDICATORCURRENT, first_colour_mark + kind - 1);
    send(QsciScintillaBase::SCI_SETINDICATORVALUE, 1);
    for (const Range& span : spans)
        if (span.end > span.begin)
            send(QsciScintillaBase::SCI_INDICATORFILLRANGE, span.begin, span.end - span.begin);
}

int TextArea::mark_at(Pos pos) const {
    for (int kind = colour_kinds; kind >= 1; --kind)
        if (send(QsciScintillaBase::SCI_INDICATORVALUEAT, first_colour_mark + kind - 1, pos))
            return kind;
    return 0;
}

void TextArea::set_styled(Pos begin, Pos end) {
    // The document has no style bytes: this only moves the component's styled position.
    send(QsciScintillaBase::SCI_STARTSTYLING, begin, 0);
    send(QsciScintillaBase::SCI_SETSTYLING, end - begin, 0);
}

namespace {
using B = QsciScintillaBase;
constexpr int none = B::SCMOD_NORM, shift = B::SCMOD_SHIFT, ctrl = B::SCMOD_CTRL;
struct Binding {
    int key;
    int modifiers;
    int command;
};
// The component binds far more of its own (line duplication, case changes, zoom, line
// transposition, rectangular selection, overtype, its own clipboard keys); those are gone.
// The program's Control shortcuts do not appear here: the window's key handler takes them.
constexpr Binding kept[] = {
    {B::SCK_LEFT, none, B::SCI_CHARLEFT},
    {B::SCK_LEFT, shift, B::SCI_CHARLEFTEXTEND},
    {B::SCK_LEFT, ctrl, B::SCI_WORDLEFT},
    {B::SCK_LEFT, ctrl | shift, B::SCI_WORDLEFTEXTEND},
    {B::SCK_RIGHT, none, B::SCI_CHARRIGHT},
    {B::SCK_RIGHT, shift, B::SCI_CHARRIGHTEXTEND},
    {B::SCK_RIGHT, ctrl, B::SCI_WORDRIGHT},
    {B::SCK_RIGHT, ctrl | shift, B::SCI_WORDRIGHTEXTEND},
    {B::SCK_UP, none, B::SCI_LINEUP},
    {B::SCK_UP, shift, B::SCI_LINEUPEXTEND},
    {B::SCK_DOWN, none, B::SCI_LINEDOWN},
    {B::SCK_DOWN, shift, B::SCI_LINEDOWNEXTEND},
    // Home and End go to the ends of the row shown, as in a plain text field with wrapping.
    {B::SCK_HOME, none, B::SCI_HOMEDISPLAY},
    {B::SCK_HOME, shift, B::SCI_HOMEDISPLAYEXTEND},
    {B::SCK_HOME, ctrl, B::SCI_DOCUMENTSTART},
    {B::SCK_HOME, ctrl | shift, B::SCI_DOCUMENTSTARTEXTEND},
    {B::SCK_END, none, B::SCI_LINEENDDISPLAY},
    {B::SCK_END, shift, B::SCI_LINEENDDISPLAYEXTEND},
    {B::SCK_END, ctrl, B::SCI_DOCUMENTEND},
    {B::SCK_END, ctrl | shift, B::SCI_DOCUMENTENDEXTEND},
    {B::SCK_PRIOR, none, B::SCI_PAGEUP},
    {B::SCK_PRIOR, shift, B::SCI_PAGEUPEXTEND},
    {B::SCK_NEXT, none, B::SCI_PAGEDOWN},
    {B::SCK_NEXT, shift, B::SCI_PAGEDOWNEXTEND},
    {B::SCK_BACK, none, B::SCI_DELETEBACK},
    {B::SCK_BACK, shift, B::SCI_DELETEBACK},
    {B::SCK_BACK, ctrl, B::SCI_DELWORDLEFT},
    {B::SCK_DELETE, none, B::SCI_CLEAR},
    {B::SCK_DELETE, ctrl, B::SCI_DELWORDRIGHT},
    {B::SCK_RETURN, none, B::SCI_NEWLINE},
    {B::SCK_RETURN, shift, B::SCI_NEWLINE},
};

bool kept_binding(int key, int modifiers) {
    for (const Binding& b : kept)
        if (b.key == key && b.modifiers == modifiers) return true;
    return false;
}
}  // namespace

void TextArea::use_plain_text_keys() {
    send(B::SCI_CLEARALLCMDKEYS);
    if (!context->findChild<PlainKeys*>())
        sci->installEventFilter(new PlainKeys(
            context.get(),
            [this] {
                send(QsciScintillaBase::SCI_REPLACESEL, 0, reinterpret_cast<std::intptr_t>("\t"));
            },
            kept_binding));
    for (const Binding& b : kept)
        send(B::SCI_ASSIGNCMDKEY, static_cast<std::uintptr_t>(b.key | (b.modifiers << 16)),
             b.command);
}
