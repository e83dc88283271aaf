#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/app/shortcut_table.h"
#include "editor/key_codes.h"
#include "editor/xkb_letter_keys.h"

shortcut_table::LetterKeys letter_keys_of(xkb_keymap* keymap) {
    return shortcut_table::LetterKeys(
        static_cast<int>(xkb_keymap_num_layouts(keymap)), xkb_keymap_min_keycode(keymap),
        xkb_keymap_max_keycode(keymap), [keymap](std::uint32_t keycode, int group) {
            const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
            if (layouts == 0) return std::uint32_t{0};
            // A key with fewer groups than the keymap repeats its own, as the server does.
            const xkb_layout_index_t layout = static_cast<xkb_layout_index_t>(group) % layouts;
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) != 1)
                return std::uint32_t{0};
            return std::uint32_t{syms[0]};
        });
}

namespace {

// The XKB protocol's event kinds of a new keymap. (xcb/xkb.h, which names them, does not compile
// as C++: one of its fields is called "explicit".)
constexpr std::uint8_t xkb_new_keyboard_notify = 0;
constexpr std::uint8_t xkb_map_notify = 1;

struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

// The X server's keymap, read again after the server announces a new one (setxkbmap, a layout
// switcher adding a group, a new keyboard). The group in force needs no tracking: a key event's
// state carries it.
class X11Keymap : public QObject, public QAbstractNativeEventFilter {
  public:
    X11Keymap(QObject* owner, xcb_connection_t* connection)
        : QObject(owner), connection(connection), context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
        std::uint16_t major = 0, minor = 0;
        std::uint8_t error_base = 0;
        usable = context && xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                        XKB_X11_MIN_MINOR_XKB_VERSION,
                                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                                        &major, &minor, &xkb_event, &error_base);
        if (usable) device = xkb_x11_get_core_keyboard_device_id(connection);
        usable = usable && device >= 0;
        // Qt has already asked for the keyboard's notifications on this connection.
        if (usable) QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11Keymap() override {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    // Null when the server gives no keymap (no XKB): then the keys go by their US places.
    const shortcut_table::LetterKeys* letter_keys() {
        if (!usable) return nullptr;
        if (stale) {
            stale = false;
            keys.reset();
            std::unique_ptr<xkb_keymap, KeymapFree> keymap(xkb_x11_keymap_new_from_device(
                context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
            if (keymap) keys.emplace(letter_keys_of(keymap.get()));
        }
        return keys ? &*keys : nullptr;
    }

  protected:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        // An XKB event names its own kind in the byte after the event code.
        if (kind == XCB_MAPPING_NOTIFY ||
            (kind == xkb_event &&
             (event->pad0 == xkb_new_keyboard_notify || event->pad0 == xkb_map_notify)))
            stale = true;
        return false;
    }

  private:
    xcb_connection_t* connection;
    std::unique_ptr<xkb_context, ContextFree> context;
    std::int32_t device = -1;
    std::uint8_t xkb_event = 0;
    bool usable = false;
    bool stale = true;
    std::optional<shortcut_table::LetterKeys> keys;
};

// The X server's keymap while the application runs on X11; null elsewhere (offscreen, Wayland).
X11Keymap* x11_keymap() {
    static QPointer<X11Keymap> keymap;
    static bool asked = false;
    if (!asked && qGuiApp) {
        asked = true;
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (xcb_connection_t* connection = x11->connection())
                keymap = new X11Keymap(qGuiApp, connection);
    }
    return keymap;
}

// On X11 a key event's native modifiers are the core event's state, which holds the keyboard
// group in force in bits 13 and 14.
int group_of(const QKeyEvent& event) {
    return static_cast<int>((event.nativeModifiers() >> 13) & 3);
}

}  // namespace

int virtual_key_of(const QKeyEvent& event) {
    // X11 and Wayland report the physical key as its XKB keycode (evdev code + 8).
    if (const quint32 keycode = event.nativeScanCode()) {
        if (X11Keymap* keymap = x11_keymap())
            if (const shortcut_table::LetterKeys* keys = keymap->letter_keys())
                return keys->code_for(keycode, group_of(event));
        return shortcut_table::virtual_key_for_keycode(keycode);
    }
    // An event that carries no physical key (made by a program, or on a platform plugin without
    // keycodes) is read by its Latin letter, the only layout-free thing it says.
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // the same values as the codes
    return 0;
}
