#include "appearance/system_theme.h"
#include "appearance/system_theme_portal.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Registry value types as numbered in winnt.h.
constexpr unsigned long kRegNone = 0;
constexpr unsigned long kRegSz = 1;
constexpr unsigned long kRegBinary = 3;
constexpr unsigned long kRegDwordBigEndian = 5;

struct RegistryCase {
    const char* name;
    bool found;
    unsigned long type;
    std::vector<unsigned char> data;  // the value's bytes as the registry returns them
    const char* theme;
};

TEST(SystemTheme, RegistryValueRule) {
    const RegistryCase cases[] = {
        {"dword 1", true, kRegistryDwordType, {1, 0, 0, 0}, "light"},
        {"dword 0", true, kRegistryDwordType, {0, 0, 0, 0}, "dark"},
        {"dword 2", true, kRegistryDwordType, {2, 0, 0, 0}, "dark"},
        {"dword 256+1", true, kRegistryDwordType, {1, 1, 0, 0}, "dark"},
        {"dword all ones", true, kRegistryDwordType, {0xFF, 0xFF, 0xFF, 0xFF}, "dark"},
        {"dword of two bytes", true, kRegistryDwordType, {1, 0}, "dark"},
        {"qword 1", true, kRegistryQwordType, {1, 0, 0, 0, 0, 0, 0, 0}, "light"},
        {"qword 0", true, kRegistryQwordType, {0, 0, 0, 0, 0, 0, 0, 0}, "dark"},
        {"qword 2", true, kRegistryQwordType, {2, 0, 0, 0, 0, 0, 0, 0}, "dark"},
        {"qword 2^32+1", true, kRegistryQwordType, {1, 0, 0, 0, 1, 0, 0, 0}, "dark"},
        {"qword of four bytes", true, kRegistryQwordType, {1, 0, 0, 0}, "dark"},
        {"big-endian dword", true, kRegDwordBigEndian, {0, 0, 0, 1}, "dark"},
        {"string \"1\"", true, kRegSz, {'1', 0, 0, 0}, "dark"},
        {"binary 01000000", true, kRegBinary, {1, 0, 0, 0}, "dark"},
        {"no type", true, kRegNone, {1, 0, 0, 0}, "dark"},
        {"missing, stale 1", false, kRegistryDwordType, {1, 0, 0, 0}, "dark"},
        {"missing", false, kRegNone, {}, "dark"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(theme_from_registry_value(c.found, c.type, c.data), c.theme) << c.name;
    }
}

TEST(SystemTheme, ColorSchemeRule) {
    const struct {
        std::optional<unsigned> value;
        const char* theme;
    } cases[] = {
        {std::nullopt, "dark"}, {0u, "dark"}, {1u, "dark"},
        {2u, "light"},          {3u, "dark"}, {UINT_MAX, "dark"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(theme_from_color_scheme(c.value), c.theme)
            << (c.value ? std::to_string(*c.value) : "none");
    }
}

QVariant wrapped(const QVariant& inner) {
    return QVariant::fromValue(QDBusVariant(inner));
}

TEST(SystemTheme, ReplyDecoding) {
    const struct {
        const char* name;
        QVariant argument;
        std::optional<unsigned> scheme;
    } cases[] = {
        {"bare uint", QVariant(2u), 2u},
        {"one variant", wrapped(QVariant(1u)), 1u},
        {"two variants, as Read sends", wrapped(wrapped(QVariant(2u))), 2u},
        {"zero", wrapped(wrapped(QVariant(0u))), 0u},
        {"signed int", wrapped(wrapped(QVariant(2))), std::nullopt},
        {"string", wrapped(wrapped(QVariant(QStringLiteral("2")))), std::nullopt},
        {"uint64", wrapped(QVariant(qulonglong(2))), std::nullopt},
        {"empty variant", wrapped(QVariant()), std::nullopt},
        {"invalid", QVariant(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(color_scheme_from_reply(c.argument), c.scheme) << c.name;
    }
}

TEST(SystemTheme, DisconnectedBusGivesDark) {
    const QDBusConnection none(QStringLiteral("skerrin-no-such-connection"));
    ASSERT_FALSE(none.isConnected());
    EXPECT_EQ(read_portal_theme(none), "dark");
}

TEST(SystemTheme, SessionReadGivesOneOfTwoWords) {
    // Whatever bus this process has (often none under CTest), the answer is one of the two words.
    const std::string theme = read_system_theme();
    EXPECT_TRUE(theme == "dark" || theme == "light") << theme;
}

// A stand-in for xdg-desktop-portal on a private bus.
enum class PortalAnswer { TwoVariants, OneVariant, String, Error, Silence };

struct PortalBehaviour {
    PortalAnswer answer = PortalAnswer::TwoVariants;
    unsigned scheme = 0;
};

class FakePortal : public QDBusVirtualObject {
  public:
    void set(PortalBehaviour behaviour) {
        QMutexLocker lock(&mutex_);
        behaviour_ = behaviour;
    }
    int reads() const {
        QMutexLocker lock(&mutex_);
        return reads_;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.portal.Settings") ||
            message.member() != QStringLiteral("Read")) {
            return false;
        }
        PortalBehaviour b;
        {
            QMutexLocker lock(&mutex_);
            b = behaviour_;
            ++reads_;
        }
        const QVariantList args = message.arguments();
        if (args.size() != 2 ||
            args[0].toString() != QStringLiteral("org.freedesktop.appearance") ||
            args[1].toString() != QStringLiteral("color-scheme")) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("unknown")));
            return true;
        }
        switch (b.answer) {
            case PortalAnswer::TwoVariants:
                connection.send(message.createReply(wrapped(wrapped(QVariant(b.scheme)))));
                break;
            case PortalAnswer::OneVariant:
                connection.send(message.createReply(wrapped(QVariant(b.scheme))));
                break;
            case PortalAnswer::String:
                connection.send(
                    message.createReply(wrapped(wrapped(QVariant(QString::number(b.scheme))))));
                break;
            case PortalAnswer::Error:
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                    QStringLiteral("no such setting")));
                break;
            case PortalAnswer::Silence:
                break;
        }
        return true;
    }

  private:
    mutable QMutex mutex_;
    PortalBehaviour behaviour_;
    int reads_ = 0;
};

// A private dbus-daemon, with the fake portal served from its own thread: the reader blocks the
// calling thread without an event loop, so a portal living on that thread could never answer.
class PortalBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        while (!daemon_.canReadLine()) ASSERT_TRUE(daemon_.waitForReadyRead(5000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());

        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("skerrin-test-client")));
        ASSERT_TRUE(client_->isConnected());
    }

    void start_portal() {
        server_thread_.start();
        portal_ = new FakePortal;
        portal_->moveToThread(&server_thread_);
        QDBusConnection server =
            QDBusConnection::connectToBus(address_, QStringLiteral("skerrin-test-portal"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                 portal_));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void TearDown() override {
        if (portal_) {
            QDBusConnection::disconnectFromBus(QStringLiteral("skerrin-test-portal"));
            QMetaObject::invokeMethod(
                portal_, [this] { delete portal_; }, Qt::BlockingQueuedConnection);
            server_thread_.quit();
            server_thread_.wait();
        }
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("skerrin-test-client"));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(5000);
        }
    }

    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> client_;
    QThread server_thread_;
    FakePortal* portal_ = nullptr;
};

TEST_F(PortalBus, NoPortalOnTheBusGivesDark) {
    EXPECT_EQ(read_portal_theme(*client_), "dark");
}

TEST_F(PortalBus, PortalAnswers) {
    start_portal();
    const struct {
        const char* name;
        PortalBehaviour behaviour;
        const char* theme;
    } cases[] = {
        {"prefers light", {PortalAnswer::TwoVariants, 2}, "light"},
        {"prefers dark", {PortalAnswer::TwoVariants, 1}, "dark"},
        {"no preference", {PortalAnswer::TwoVariants, 0}, "dark"},
        {"unknown number", {PortalAnswer::TwoVariants, 7}, "dark"},
        {"light in one variant", {PortalAnswer::OneVariant, 2}, "light"},
        {"light as a string", {PortalAnswer::String, 2}, "dark"},
        {"error reply", {PortalAnswer::Error, 2}, "dark"},
        {"never answers", {PortalAnswer::Silence, 2}, "dark"},
        // After a timeout the connection must still serve the next read.
        {"light again", {PortalAnswer::TwoVariants, 2}, "light"},
    };
    int expected_reads = 0;
    for (const auto& c : cases) {
        portal_->set(c.behaviour);
        EXPECT_EQ(read_portal_theme(*client_), c.theme) << c.name;
        EXPECT_EQ(portal_->reads(), ++expected_reads) << c.name;
    }
}

}  // namespace
