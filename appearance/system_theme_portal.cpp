#include "appearance/system_theme_portal.h"

#include "appearance/system_theme.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaType>
#include <QString>

namespace {

const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");

bool portal_is_running(const QDBusConnection& bus, int timeout_ms) {
    // NameHasOwner by hand rather than QDBusConnectionInterface::isServiceRegistered, whose call
    // waits the default 25 s if the bus daemon stalls. Asking first also keeps the Read below
    // from auto-starting a portal, which can take seconds on a session that never ran one.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << portal_service;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, timeout_ms);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

}  // namespace

std::optional<unsigned> color_scheme_from_reply(const QVariant& argument) {
    QVariant value = argument;
    // xdg-desktop-portal wraps Read's value in a second variant (the reason ReadOne was added,
    // which wraps it once); unwrapping until a plain value serves both. The bound only stops a
    // hostile reply from keeping us here.
    for (int depth = 0; depth < 64 && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return value.toUInt();
}

std::string read_portal_theme(const QDBusConnection& bus, int timeout_ms) {
    if (!bus.isConnected() || !portal_is_running(bus, timeout_ms)) {
        return theme_from_color_scheme(std::nullopt);
    }
    QDBusMessage read = QDBusMessage::createMethodCall(
        portal_service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Block, not BlockWithGui: a nested event loop here could repaint or re-enter the editor
    // halfway through applying a theme.
    const QDBusMessage reply = bus.call(read, QDBus::Block, timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return theme_from_color_scheme(std::nullopt);
    }
    return theme_from_color_scheme(color_scheme_from_reply(reply.arguments().constFirst()));
}

std::string read_system_theme() {
    return read_portal_theme(QDBusConnection::sessionBus());
}
