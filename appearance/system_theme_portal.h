// The portal half of read_system_theme(), split out so it can be pointed at any bus.
#pragma once

#include <QDBusConnection>
#include <QVariant>

#include <optional>
#include <string>

// Per call, in milliseconds: the window waits this long at most for a portal that has hung.
inline constexpr int portal_timeout_ms = 150;

// Asks org.freedesktop.portal.Settings.Read for org.freedesktop.appearance color-scheme on bus;
// "dark" at once if the bus is not connected or nothing owns the portal name.
std::string read_portal_theme(const QDBusConnection& bus, int timeout_ms = portal_timeout_ms);

// The uint32 inside a Read reply argument, through any depth of D-Bus variants; nothing for any
// other type.
std::optional<unsigned> color_scheme_from_reply(const QVariant& argument);
