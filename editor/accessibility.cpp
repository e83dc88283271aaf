#include "editor/accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <string>

#include "editor/scintilla.h"
#include "editor/undo_group.h"

namespace {

// Qt counts in int: past 2^31 code units (a document above 2 GB) offsets stop there.
int as_offset(Pos units) {
    return static_cast<int>(std::min<Pos>(units, INT_MAX));
}

// The editing area seen by its accessible interface, and the reporting of its changes. Lives
// as long as the adapter's connections.
class AreaLink : public QObject {
  public:
    AreaLink(TextArea& area, std::function<bool()> may_edit);
    ~AreaLink() override;

    TextArea& area;
    std::function<bool()> may_edit;

    QString text_between(Pos begin, Pos end) const;
    // Where [begin, end) stops when cut to at most `most` bytes, at a character's start.
    Pos bounded_end(Pos begin, Pos end, Pos most) const;
    QString reported_text(Pos pos, Pos length) const;
    // Settles what is waiting to be reported: an edit is reported once it is done.
    void report_pending();
    void client_gone();

  private:
    QWidget* widget;
    enum class Edit { none, insert, remove };
    Edit pending = Edit::none;
    Pos pending_pos = 0, pending_length = 0;
    int pending_offset = 0;
    QString removed;
    bool report_queued = false;
    // What a screen reader was last told of the caret and the selection.
    Pos told_caret = -1;
    bool caret_stale = true;
    int told_caret_offset = -1;
    int told_selection_start = 0, told_selection_end = 0;

    void before_edit(Edit kind, Pos pos, Pos length);
    void queue_report();
    void report_caret();
};

std::function<void(QAccessibleEvent&)>& event_listener() {
    static std::function<void(QAccessibleEvent&)> listener;
    return listener;
}

void send(QAccessibleEvent& event) {
    if (event_listener()) event_listener()(event);
    QAccessible::updateAccessibility(&event);
}

QHash<QObject*, AreaLink*>& links() {
    static QHash<QObject*, AreaLink*> map;
    return map;
}

// Whether an accessibility client is active. Qt tells its observers of every change, also where
// the platform has no bridge of its own (offscreen, where QAccessible::isActive() stays false
// whatever setActive was told): tests and benchmarks switch it on through QAccessible::setActive.
class ClientWatch : public QAccessible::ActivationObserver {
  public:
    bool active = QAccessible::isActive();
    void accessibilityActiveChanged(bool on) override;
};
// Never destroyed: Qt may still tell its observers of the end of accessibility at exit.
ClientWatch& client() {
    static auto* watch = [] {
        auto* w = new ClientWatch;
        QAccessible::installActivationObserver(w);
        return w;
    }();
    return *watch;
}
bool client_active() {
    return client().active || QAccessible::isActive();
}

AreaLink::AreaLink(TextArea& a, std::function<bool()> m)
    : QObject(a.lifetime()), area(a), may_edit(std::move(m)), widget(a.widget()) {
    links().insert(widget, this);
    area.accessibility_watch = {
        .before_insert = [this](Pos pos, Pos length) { before_edit(Edit::insert, pos, length); },
        .before_delete = [this](Pos pos, Pos length) { before_edit(Edit::remove, pos, length); },
        .update_ui =
            [this] {
                if (!client_active()) return;
                report_pending();
                report_caret();
            },
        .document_shown =
            [this] {
                caret_stale = true;
                // An index kept from a time a client was active goes once no one asks.
                if (!client_active()) area.drop_utf16_index();
            },
        .client_active = [] { return client_active(); },
    };
}

AreaLink::~AreaLink() {
    links().remove(widget);
    area.accessibility_watch = {};
}

QString AreaLink::text_between(Pos begin, Pos end) const {
    QString out;
    // One decoder over both pieces: the buffer's gap may stand inside a character.
    QStringDecoder utf8(QStringDecoder::Utf8);
    area.for_each_piece(begin, end, [&](std::string_view piece) {
        out += utf8(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    });
    return out;
}

void ClientWatch::accessibilityActiveChanged(bool on) {
    active = on;
    if (on) return;
    // The client has gone: so does the index, until the next question.
    for (AreaLink* link : std::as_const(links())) link->client_gone();
}

void AreaLink::client_gone() {
    area.drop_utf16_index();
    pending = Edit::none;
    removed.clear();
    caret_stale = true;
    told_caret_offset = -1;
    told_selection_start = told_selection_end = 0;
}

Pos AreaLink::bounded_end(Pos begin, Pos end, Pos most) const {
    if (end - begin <= most) return end;
    end = begin + most;
    while (end > begin && (static_cast<unsigned char>(area.view(end, end + 1)[0]) & 0xC0) == 0x80)
        --end;
    return end;
}

QString AreaLink::reported_text(Pos pos, Pos length) const {
    // The text of an edit goes to the client in one D-Bus message, whose size the bus limits
    // (a replace all rewrites the whole document in two edits): a long one is told by its start.
    constexpr Pos most = Pos(64) << 10;
    return text_between(pos, bounded_end(pos, pos + length, most));
}

void AreaLink::before_edit(Edit kind, Pos pos, Pos length) {
    caret_stale = true;
    // Without a client nothing is counted: the index is not even made.
    if (!client_active()) return;
    // The edit before this one is done by now.
    report_pending();
    pending = kind;
    pending_pos = pos;
    pending_length = length;
    // The same offset before the edit and after it; the removed text is readable only now.
    pending_offset = as_offset(area.utf16_from_position(pos));
    if (kind == Edit::remove) removed = reported_text(pos, length);
    queue_report();
}

void AreaLink::queue_report() {
    if (report_queued) return;
    report_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            report_queued = false;
            report_pending();
            report_caret();
        },
        Qt::QueuedConnection);
}

void AreaLink::report_pending() {
    const Edit kind = pending;
    pending = Edit::none;
    if (kind == Edit::insert) {
        // The inserted bytes are in place once the component has moved on from the edit.
        QAccessibleTextInsertEvent event(widget, pending_offset,
                                         reported_text(pending_pos, pending_length));
        send(event);
    } else if (kind == Edit::remove) {
        QAccessibleTextRemoveEvent event(widget, pending_offset, removed);
        removed.clear();
        send(event);
    }
}

void AreaLink::report_caret() {
    if (pending != Edit::none) return;
    const Pos caret = area.caret();
    // A view that only scrolls costs nothing here.
    if (!caret_stale && caret == told_caret) return;
    caret_stale = false;
    told_caret = caret;
    const int offset = as_offset(area.utf16_from_position(caret));
    int start = 0, end = 0;
    if (!area.selection_empty()) {
        start = as_offset(area.utf16_from_position(area.selection_start()));
        end = as_offset(area.utf16_from_position(area.selection_end()));
    }
    if (offset != told_caret_offset) {
        told_caret_offset = offset;
        QAccessibleTextCursorEvent event(widget, offset);
        send(event);
    }
    if (start != told_selection_start || end != told_selection_end) {
        told_selection_start = start;
        told_selection_end = end;
        QAccessibleTextSelectionEvent event(widget, start == end ? -1 : start,
                                            start == end ? -1 : end);
        send(event);
    }
}

// The most text one answer to a client carries, in bytes (so at most as many UTF-16 code units).
// The answer goes back in one D-Bus message, which may not exceed 128 MiB (D-Bus's own
// limit, which libdbus enforces): asked for the whole text of 1 GB, Qt's bridge
// tried to send it all, and the connection to the accessibility bus was closed for good. A
// screen reader reads by lines, words and characters, and may ask on from where an answer
// stopped.
constexpr Pos answer_limit = Pos(1) << 20;

// What Qt asks of the editing area. Every offset is a UTF-16 code unit of the whole document;
// a range covers each character it touches, so no half of a surrogate pair is ever given out.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
  public:
    explicit EditorAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::EditableText, QStringLiteral("Текст документа")) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (!link()) return QAccessibleWidget::interface_cast(type);
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // Selection: one stretch or none.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        AreaLink* l = link();
        if (!l || index != 0 || l->area.selection_empty()) return;
        *start = as_offset(l->area.utf16_from_position(l->area.selection_start()));
        *end = as_offset(l->area.utf16_from_position(l->area.selection_end()));
    }
    int selectionCount() const override {
        AreaLink* l = link();
        return l && !l->area.selection_empty() ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        AreaLink* l = link();
        if (l && index == 0) l->area.move_caret_keeping_view(l->area.caret());
    }
    void setSelection(int index, int start, int end) override {
        AreaLink* l = link();
        if (!l || index != 0) return;
        // The caret at the end the client names last, as a drag from `start` leaves it.
        l->area.select_and_show(start_of(start), end_of(end));
    }

    int cursorPosition() const override {
        AreaLink* l = link();
        return l ? as_offset(l->area.utf16_from_position(l->area.caret())) : 0;
    }
    void setCursorPosition(int offset) override {
        if (AreaLink* l = link()) l->area.move_caret_and_show(start_of(offset));
    }

    QString text(int start, int end) const override {
        AreaLink* l = link();
        if (!l) return {};
        const Pos begin = start_of(start), finish = end_of(end);
        if (finish <= begin) return {};
        return l->text_between(begin, l->bounded_end(begin, finish, answer_limit));
    }
    int characterCount() const override {
        AreaLink* l = link();
        return l ? as_offset(l->area.utf16_length()) : 0;
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return piece_text(piece_at(offset, type), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        // The piece that ends where the one at `offset` begins; at the end of the text (where
        // no character or word is), the last one.
        AreaLink* l = link();
        if (!l || offset > characterCount()) return piece_text({}, start, end);
        const Piece at = piece_at(offset, type);
        const Pos boundary = at.found ? at.begin : l->area.length();
        if (boundary == 0) return piece_text({}, start, end);
        return piece_text(piece_at(as_offset(utf16_of(prev(boundary))), type), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        // The piece that begins where the one at `offset` ends.
        const Piece at = piece_at(offset, type);
        AreaLink* l = link();
        if (!l || !at.found || at.end >= l->area.length()) return piece_text({}, start, end);
        return piece_text(piece_at(as_offset(utf16_of(at.end)), type), start, end);
    }

    QRect characterRect(int offset) const override {
        AreaLink* l = link();
        if (!l || offset < 0 || offset >= characterCount()) return {};
        TextArea& a = l->area;
        const Pos pos = start_of(offset);
        const Pos next = a.position_after(pos);
        const int x = a.x_from_position(pos), y = a.y_from_position(pos);
        // A line end, or a character that wraps to the next row, is as wide as a space.
        int width = a.y_from_position(next) == y ? a.x_from_position(next) - x : 0;
        if (width <= 0) width = a.text_width(" ");
        const QRect local(x, y, width, a.text_height());
        return QRect(a.viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        AreaLink* l = link();
        if (!l) return -1;
        const QPoint p = l->area.viewport()->mapFromGlobal(point);
        const Pos pos = l->area.character_at_point(p.x(), p.y());
        return pos < 0 ? -1 : as_offset(l->area.utf16_from_position(pos));
    }
    void scrollToSubstring(int start, int end) override {
        if (AreaLink* l = link()) l->area.scroll_range(end_of(end), start_of(start));
    }
    QString attributes(int offset, int* start, int* end) const override {
        // No attributes beyond the widget's own font and colours: one run, the whole text.
        Q_UNUSED(offset);
        *start = 0;
        *end = characterCount();
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        AreaLink* l = link();
        if (!l || (l->may_edit && !l->may_edit())) return;
        const Pos begin = start_of(start), finish = std::max(begin, end_of(end));
        const QByteArray bytes = text.toUtf8();
        if (finish == begin && bytes.isEmpty()) return;
        // One step of the undo history, like a typed key.
        const UndoGroup group(l->area);
        l->area.replace_range(
            begin, finish,
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }

  private:
    AreaLink* link() const { return links().value(object(), nullptr); }

    Pos utf16_of(Pos pos) const { return link()->area.utf16_from_position(pos); }
    // The start of the character holding code unit `offset`; -1 and offsets past the end are the
    // end.
    Pos start_of(int offset) const {
        TextArea& a = link()->area;
        return offset < 0 ? a.length() : a.position_from_utf16(offset);
    }
    // The end of the character before code unit `offset`: the start of the one holding it, or
    // the end of a surrogate pair it splits.
    Pos end_of(int offset) const {
        TextArea& a = link()->area;
        if (offset < 0) return a.length();
        const Pos pos = a.position_from_utf16(offset);
        return a.utf16_from_position(pos) < offset ? a.position_after(pos) : pos;
    }
    Pos prev(Pos pos) const { return link()->area.position_before(pos); }

    struct Piece {
        bool found = false;
        Pos begin = 0, end = 0;
    };
    QString piece_text(const Piece& p, int* start, int* end) const {
        if (!p.found) {
            *start = *end = -1;
            return {};
        }
        // A piece longer than an answer carries (a line of megabytes, the whole text) ends where
        // its text stops.
        const Pos stop = link()->bounded_end(p.begin, p.end, answer_limit);
        *start = as_offset(utf16_of(p.begin));
        *end = as_offset(utf16_of(stop));
        return link()->text_between(p.begin, stop);
    }

    // The character, word, line or whole text at code unit `offset` (-1: the end), in bytes. A
    // word is what Qt's word boundaries cut out of its line: a word, a run of spaces, a sign.
    Piece piece_at(int offset, QAccessible::TextBoundaryType type) const {
        AreaLink* l = link();
        if (!l) return {};
        if (offset > characterCount()) return {};
        TextArea& a = l->area;
        const Pos length = a.length();
        const Pos pos = offset < 0 ? length : a.position_from_utf16(offset);
        switch (type) {
            case QAccessible::CharBoundary:
                if (pos >= length) return {};
                return {true, pos, a.position_after(pos)};
            case QAccessible::WordBoundary:
            case QAccessible::SentenceBoundary:
                return word_at(pos);
            case QAccessible::LineBoundary:
            case QAccessible::ParagraphBoundary: {
                // The line with its line end, as Qt's own text widgets give it.
                const Pos line = a.line_from_position(pos);
                return {true, a.line_start(line), a.line_start(line + 1)};
            }
            case QAccessible::NoBoundary:
                return {true, 0, length};
        }
        return {};
    }

    Piece word_at(Pos pos) const {
        TextArea& a = link()->area;
        if (pos >= a.length()) return {};
        // Qt's boundaries over the line, or over 2 KB on either side of a longer one: no word is
        // that long, and a long line costs no more than a short one.
        constexpr Pos reach = 2048;
        const Pos line = a.line_from_position(pos);
        Pos from = std::max(a.line_start(line), pos - reach);
        Pos to = std::min(a.line_start(line + 1), pos + reach);
        while (from > 0 && (static_cast<unsigned char>(a.view(from, from + 1)[0]) & 0xC0) == 0x80)
            --from;
        to = std::min(a.length(), to);
        while (to < a.length() &&
               (static_cast<unsigned char>(a.view(to, to + 1)[0]) & 0xC0) == 0x80)
            ++to;
        const QString span = link()->text_between(from, to);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, span);
        const qsizetype at = a.utf16_from_position(pos) - a.utf16_from_position(from);
        finder.setPosition(at);
        if (!finder.isAtBoundary()) finder.toPreviousBoundary();
        const qsizetype begin = std::max<qsizetype>(0, finder.position());
        qsizetype end = finder.toNextBoundary();
        if (end < 0) end = span.size();
        // Back to bytes: the prefix of each length, counted in the span itself.
        const QByteArray head = span.left(begin).toUtf8();
        const QByteArray body = span.mid(begin, end - begin).toUtf8();
        return {true, from + head.size(), from + head.size() + body.size()};
    }
};

QAccessibleInterface* editor_interface(const QString& key, QObject* object) {
    if (key == QLatin1String("QsciScintillaBase") && object && object->isWidgetType())
        return new EditorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void listen_to_editor_accessibility(std::function<void(QAccessibleEvent&)> hear) {
    event_listener() = std::move(hear);
}

void install_editor_accessibility(TextArea& area, std::function<bool()> may_edit) {
    client();
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(editor_interface);
    }
    new AreaLink(area, std::move(may_edit));
}
