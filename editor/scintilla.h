// The one adapter over the editing component. Every raw editor message goes through here, and
// only editor/scintilla.cpp includes the component's headers.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor/undo_ledger.h"

class QObject;
class QWidget;
class QAbstractScrollArea;
class QsciScintillaBase;
class ILoader;  // the component's loader interface

using Pos = std::int64_t;

// The editing area, as this program uses it. Positions and lengths are bytes of the UTF-8 text.
class TextArea {
  public:
    // ---- The widget and its limits.
    // Creates the editing widget as a child of `parent`, configured for this program: UTF-8,
    // LF line ends, no margins, no horizontal scroll bar, container styling, tabs of 8, and only
    // before-change notifications (see the .cpp for why). One selection of one stretch and
    // insertion only: no menu of its own, no rectangular or multiple selections, no overtype.
    explicit TextArea(QWidget* parent);
    // Disconnects from the widget, which its parent may keep a little longer.
    ~TextArea();
    TextArea(const TextArea&) = delete;
    TextArea& operator=(const TextArea&) = delete;
    QAbstractScrollArea* widget() const;
    QWidget* viewport() const;
    // The largest document the component's notifications can describe (their positions are int).
    static constexpr Pos max_length = 0x7FFFFFFF;
    static constexpr int default_style = 32;  // the component's STYLE_DEFAULT
    struct Range {
        Pos begin = 0;
        Pos end = 0;  // begin == end: none
    };

    // ---- The text: read where it lies, without a copy.
    Pos length() const;
    Pos line_count() const;
    Pos line_from_position(Pos pos) const;
    Pos line_start(Pos line) const;
    Pos line_end(Pos line) const;  // before the line's LF
    Pos position_before(Pos pos) const;
    Pos position_after(Pos pos) const;
    // A read-only view of [begin, end) of the buffer; valid until the next change. The buffer
    // moves its gap only when the range spans it.
    std::string_view view(Pos begin, Pos end) const;
    // Calls `chunk` with the document in at most two pieces, without moving the gap.
    void for_each_piece(const std::function<void(std::string_view)>& chunk) const;
    // The same for [begin, end) only.
    void for_each_piece(Pos begin, Pos end,
                        const std::function<void(std::string_view)>& chunk) const;
    std::string text() const;  // a copy; for tests and small documents
    Pos gap_position() const;  // where the buffer's two pieces meet
    // Moves the buffer's gap to `pos`, changing no text, so that the next edit there moves none.
    void move_gap_to(Pos pos);

    // ---- Editing: each change is recorded in the undo history.
    void clear_all();
    void add_text(std::string_view bytes);  // at the caret, which moves after it
    void insert_text(Pos pos, std::string_view bytes);
    void delete_range(Pos pos, Pos length);
    // Replaces [begin, end) by `bytes` as one edit (NUL bytes included).
    void replace_range(Pos begin, Pos end, std::string_view bytes);
    // The selection replaced by `bytes` in one edit, which leaves the caret after them and
    // nothing selected.
    void replace_selection(std::string_view bytes);
    // Gives the text and style buffers room for `bytes` in all, so that edits up to that size
    // copy nothing; never shrinks them and changes no text.
    void reserve(Pos bytes);

    // ---- The undo history and the save point.
    void undo();
    void redo();
    bool can_undo() const;
    // Whether a step undone since the document's last edit can be redone.
    bool can_redo() const;
    // What could be redone is no step any more, as after an edit (the component keeps it,
    // out of reach, until the document's next edit).
    void forget_redo();
    // The bytes the next undo (redo) takes back (makes again), to tell long work beforehand.
    Pos undo_step_bytes() const;
    Pos redo_step_bytes() const;
    void empty_undo_history();
    // The edits between these two undo and redo as one step.
    void begin_undo_group();
    void end_undo_group();
    // The component's save point: whether the undo history stands where it stood when the point
    // was set, which means the text is exactly what it was then.
    void set_save_point();
    bool at_save_point() const;
    // Read-only, the document takes no edit from the user or the program (undo and redo
    // included); it is a setting of the document shown, not of the view.
    void set_read_only(bool on);
    bool read_only() const;

    // ---- The caret and the selection: one stretch with the caret at one end. Each setter
    // either scrolls the caret into view (..._and_show) or leaves the view where it is
    // (..._keeping_view).
    Pos caret() const;
    Pos anchor() const;  // the selection's fixed end; the caret is the other
    Pos selection_start() const;
    Pos selection_end() const;
    bool selection_empty() const;  // start == end
    void move_caret_and_show(Pos pos);
    void move_caret_keeping_view(Pos pos);
    // From `anchor` to `caret`; either may come first.
    void select_and_show(Pos anchor, Pos caret);
    void select_keeping_view(Pos anchor, Pos caret);
    // What the component's own gestures could make of the selection, for the checks that they
    // stay off.
    int selection_count() const;  // stretches (a rectangle counts one per line)
    bool selection_is_rectangle() const;
    bool selects_a_stream() const;  // neither rectangles, lines nor thin selections
    bool overtype() const;

    // ---- The view: scrolling, wrapping, where things are drawn, the font.
    void scroll_to_caret();
    // Scrolls [secondary, primary] into view, `primary` first where both do not fit.
    void scroll_range(Pos secondary, Pos primary);
    Pos first_visible_line() const;  // a display row
    void set_first_visible_line(Pos row);
    Pos lines_on_screen() const;
    Pos doc_line_from_visible(Pos row) const;
    Pos visible_from_doc_line(Pos line) const;
    // The stretch [begin, end) of document line `line` that the view shows (begin == end when
    // none of it is on screen). Asks the component for the line's layout, which a paint of the
    // view needs anyway.
    Range shown_part(Pos line) const;
    int x_offset() const;  // horizontal scroll, in pixels
    // Scrolls the view sideways by `pixels` (positive: towards the line ends), no further than
    // the lines on screen reach and no further back than their start.
    void scroll_sideways(int pixels);
    void set_wrap(bool word);
    bool wraps() const;
    // Scrolls the caret's row into view after a change of wrap or font, once the rows of its
    // line are laid out again (which the component does only as it paints).
    void show_caret_after_relayout();
    // Where the component draws the character at `pos`, in the viewport's coordinates (y: the
    // top of its row).
    int x_from_position(Pos pos) const;
    int y_from_position(Pos pos) const;
    int text_height() const;
    // The width in pixels of `text` drawn in the default style.
    int text_width(std::string_view text) const;
    // Also sets the tab stops to 8 widths of the digit 0 of that font.
    void set_font(const std::string& family, int points);
    std::string style_font(int style) const;
    int style_size(int style) const;
    int tab_width() const;  // in widths of a space of the default style
    int zoom() const;       // the component's own zoom, in points added to every style
    // The component's caches of laid-out lines (0 none, 1 caret line, 2 page, 3 document) and of
    // measured pieces of text (entries); for comparing them in benchmarks.
    void set_layout_cache(int level);
    void set_position_cache(int entries);

    // ---- Colours: the styles' and the caret's, the colour marks, the find mark.
    void set_style_colours(int style, std::string_view fore, std::string_view back);
    void set_caret_colour(std::string_view colour);
    // The colours in force, as "#rrggbb".
    std::string style_fore(int style) const;
    std::string style_back(int style) const;
    std::string caret_colour() const;
    // What the component knows to be styled: it asks (on_style_needed) for what follows.
    Pos end_styled() const;
    void set_styles(Pos begin, std::string_view styles);
    // Tells the component that [begin, end) is coloured: it asks again only for what follows
    // `end`, or for what an edit changes.
    void set_styled(Pos begin, Pos end);
    // Colour marks. The document holds no styles (a style byte per text byte would double the
    // memory of a large file): keywords and comments are coloured by text-colour marks, which
    // move with the text like styles do. `kind` is 1 keyword, 2 string, 3 comment; where two
    // overlap, the higher one shows.
    void set_mark_colour(int kind, std::string_view fore);
    std::string mark_colour(int kind) const;
    // Removes every colour mark from [begin, end).
    void clear_marks(Pos begin, Pos end);
    // Marks each [begin, end) of `spans` with `kind`.
    void add_marks(int kind, const std::vector<Range>& spans);
    // The kind whose colour shows at `pos`, or 0 for the plain text colour.
    int mark_at(Pos pos) const;
    // The find mark: a background and a text colour over one stretch, drawn above the selection
    // and every style. It moves with the text and goes with its characters.
    void set_find_mark_colours(std::string_view back, std::string_view fore);
    void set_find_mark(Pos begin, Pos end);
    void clear_find_mark();
    Range find_mark() const;  // the first marked stretch
    std::string find_mark_back() const;
    std::string find_mark_fore() const;

    // ---- Keys: the component's own key map is cut down to the editing keys of a plain
    // multi-line text field; every other key types its character or does nothing.
    void use_plain_text_keys();

    // ---- Documents. The component holds any number of documents, each with its own text, undo
    // history, marks and save point, and shows one of them; a document lives while something
    // holds it (the view holds the one shown). Handles are the component's own.
    using Document = std::intptr_t;
    Document document() const;  // the one shown
    // A new empty document without a style buffer, held once by the caller.
    Document create_document();
    void hold(Document doc);
    // Gives back a hold. A document made by a loader that no one else holds is freed on a
    // thread of its own: freeing 1 GB took 0.2-0.4 s, which the window would otherwise stand
    // still for.
    void release(Document doc);
    // Where the view stands in a document, and what is known here of its undo history: kept
    // while another one is shown.
    struct ViewState {
        Pos anchor = 0;
        Pos caret = 0;
        Pos first_visible_line = 0;
        int x_offset = 0;
        std::size_t redo_steps = 0;  // of the document's own history
        UndoLedger ledger;
    };
    // The state of the document shown, which is about to be left (its ledger moves out).
    ViewState leave_document();
    // Shows `doc`, giving it this program's settings (UTF-8, LF, the tab stops, undo collected),
    // and puts the view where `state` says, without scrolling to the caret.
    void show_document(Document doc, ViewState state);
    // Fills a new document piece by piece without the view: the component's loader. Made on the
    // GUI thread; started, filled and finished on any one thread at a time (a load's worker),
    // and given back on the GUI thread.
    class Loader {
      public:
        ~Loader();  // a loader not finished is given back with what it holds
        Loader(const Loader&) = delete;
        Loader& operator=(const Loader&) = delete;
        // Makes the document with a buffer of room for `bytes`, left unfilled (patch 0017: its
        // zeroing took 0.5 s for 1 GB and made the room resident); false when there is no
        // memory for it.
        bool start(Pos bytes);
        // Appends `bytes`, recording no undo step; false when the memory for them ran out (the
        // loader is then to be given back).
        bool add(std::string_view bytes);
        // Makes the document's index of UTF-16 code units, which a screen reader's first
        // question would otherwise make on the GUI thread (0.2 s per 100 MB); once filled.
        void index_utf16();
        // The document made, held once by the caller. GUI thread.
        Document finish();
        // Gives back what the loader holds on this thread, for a load abandoned by the GUI
        // thread (see outlive).
        void release_here();

      private:
        friend class TextArea;
        explicit Loader(TextArea& area) : area(area) {}
        TextArea& area;
        ILoader* loader = nullptr;
    };
    std::unique_ptr<Loader> create_loader();
    // Work left running on another thread (an abandoned load, with its loader) ends before
    // this adapter does.
    void outlive(std::future<void> work);

    // ---- Accessibility: offsets in UTF-16 code units, which Qt counts in. The first of these
    // calls on a document makes the component keep a line index of code units for it (about 0.2 s
    // once for 100 MB, 4 bytes a line; then it follows each edit for next to nothing), which the
    // document keeps while others are shown. A call then costs a lookup in it and a count
    // within one line, from the nearer of its start and the last place converted. Nothing calls
    // them unless a screen reader (or another accessibility client) asks.
    Pos utf16_length() const;
    Pos utf16_from_position(Pos pos) const;
    // The start of the character that holds code unit `offset` (clamped to the document).
    Pos position_from_utf16(Pos offset) const;
    // Whether the component keeps that index for the document shown; dropping it frees it (the
    // next call makes it again).
    bool keeps_utf16_index() const;
    void drop_utf16_index();
    // The character under a point of the viewport, or -1 where there is none.
    Pos character_at_point(int x, int y) const;

    // ---- Notifications, called on the GUI thread. Positions and lengths are bytes.
    // An edit is about to be recorded that is neither an undo nor a redo.
    std::function<void()> on_new_edit;
    std::function<void(Pos, Pos)> on_before_insert;
    std::function<void(Pos, Pos)> on_before_delete;
    std::function<void(Pos)> on_style_needed;
    std::function<void()> on_update_ui;
    // What the accessible interface hears of the same changes, beside the handlers above.
    struct Watch {
        std::function<void(Pos, Pos)> before_insert;
        std::function<void(Pos, Pos)> before_delete;
        std::function<void()> update_ui;
        std::function<void()> document_shown;
        // Whether a client (a screen reader) listens now. GUI thread.
        std::function<bool()> client_active;
    };
    Watch accessibility_watch;
    // Ends first in the adapter's destruction, with its connections: a parent for what must not
    // outlive them.
    QObject* lifetime() const { return context.get(); }

    // The notifications the component sends (its modification-event mask).
    int notification_mask() const;

  private:
    // ---- The shown view and the steps that set it up.
    QsciScintillaBase* sci;
    using DirectFunction = std::intptr_t (*)(void*, unsigned, std::uintptr_t, std::intptr_t);
    DirectFunction direct = nullptr;
    void* direct_handle = nullptr;
    // A raw message to the shown view.
    std::intptr_t send(unsigned message, std::uintptr_t w = 0, std::intptr_t l = 0) const;
    void show_unstyled_document();
    // The settings the component keeps in each document rather than in the view.
    void configure_document();
    void configure_view();
    void configure_colouring();
    void turn_off_foreign_gestures();
    void connect_notifications();
    void set_tab_stops();
    int tab_stops = 8;
    // A scroll to the caret waits for the next paint (show_caret_after_relayout).
    bool caret_after_paint = false;
    // The context of every connection and filter of this adapter: they end with it.
    std::unique_ptr<QObject> context;

    // ---- Offsets in UTF-16 code units.
    // The document whose line index of code units this adapter keeps (0: none).
    mutable Document indexed = 0;
    // The last place converted and its code units, while nothing before it has changed.
    struct Utf16Anchor {
        Pos pos = -1;
        Pos units = 0;
    };
    mutable Utf16Anchor utf16_anchor;
    void index_utf16() const;

    // ---- The undo history's bookkeeping.
    // Steps of the shown document's undo history that can be redone. Counted here, as the
    // component's own count includes steps forgotten by forget_redo.
    std::size_t redo_steps = 0;
    // The sizes of the undo history's steps. Edits inside a group of the program's share the
    // group's step; other edits, the component's own, share the step of the input event (a key
    // press, a click, a drop) that made them, which is the most the component puts in one step
    // of its own apart from typing, and typed characters are small.
    UndoLedger ledger;
    std::uint64_t step_serial = 1;
    std::uint64_t group_step = 0;
    int group_depth = 0;
    void count_input_event() { ++step_serial; }
    friend class InputEvents;

    // ---- Making and freeing documents.
    // Creating a document (SCI_CREATEDOCUMENT, SCI_CREATELOADER) also resets the line map of the
    // view it is asked of, which then shows a single line of its own document: documents are
    // made by this hidden view instead.
    QsciScintillaBase* maker = nullptr;
    DirectFunction maker_direct = nullptr;
    void* maker_handle = nullptr;
    std::intptr_t make(unsigned message, std::uintptr_t w, std::intptr_t l);
    // The hidden view that makes loaders, on a load's worker only. It has no parent, so that no
    // palette or font given to the window reaches it while a worker uses it.
    std::unique_ptr<QsciScintillaBase> loader_maker;
    DirectFunction loader_direct = nullptr;
    void* loader_handle = nullptr;
    // One loader is made at a time: an abandoned load may still be in its making.
    std::mutex loader_making;
    // The documents made by loaders, by handle, with the loader interface that frees them.
    std::map<Document, ILoader*> loaded;
    // The work of freeing documents on threads of their own; waited for at the end.
    std::vector<std::future<void>> freeing;
    void free_aside(ILoader* loader);
};
