/*
 * Checks how a colour scheme number from the desktop portal becomes the word "dark" or "light",
 * first on plain QVariants, then over a real D-Bus connection. The bus tests start a private
 * dbus-daemon, connect a client to it and let a FakePortal on a second thread answer
 * Settings.Read. A test sets the next answer, reads the theme through the client on its own thread
 * and compares the number of reads served. The answer and the count cross threads, so a mutex
 * guards both. start_portal() needs the address that SetUp() stored.
 */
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

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Adds one D-Bus variant layer around a value. Calls nest: wrapped(wrapped(QVariant(2u))) is a
// variant holding a variant holding 2.
QVariant wrapped(const QVariant& inner) {
    return QVariant::fromValue(QDBusVariant(inner));
}

// The decoder must look at the type as well as the value: an unsigned 2 gives 2 under zero, one or
// two layers, while 2 as an int, a string or a 64-bit number gives nullopt. Zero is a decoded
// value, distinct from nullopt.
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

// Looking up a connection by a name that was not opened gives a disconnected object, so the read
// has to fall back without a bus.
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

// The scheme is unsigned because it is sent as it stands, and a signed 2 would be rejected by the
// decoder.
struct PortalBehaviour {
    PortalAnswer answer = PortalAnswer::TwoVariants;
    unsigned scheme = 0;
};

// A virtual object receives raw messages, which lets it choose the exact shape of the reply or
// send none. handleMessage() runs on the thread the object was moved to, set() and reads() on the
// test's thread.
class FakePortal : public QDBusVirtualObject {
  public:
    // Replaces both fields under one lock, so a read cannot pair a new answer with an old scheme.
    void set(PortalBehaviour next) {
        QMutexLocker lock(&mutex);
        behaviour = next;
    }
    int reads() const {
        QMutexLocker lock(&mutex);
        return read_count;
    }

    QString introspect(const QString&) const override { return {}; }

    // True means the call was dealt with, even if nothing was sent; false leaves the message to
    // Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.portal.Settings") ||
            message.member() != QStringLiteral("Read")) {
            return false;
        }
        // Copied under the lock and used after it, so no reply is sent with the mutex held. The
        // count rises before the arguments are checked, so refused and unanswered reads count too.
        PortalBehaviour b;
        {
            QMutexLocker lock(&mutex);
            b = behaviour;
            ++read_count;
        }
        const QVariantList args = message.arguments();
        // A reader asking for another namespace or key gets an error, which shows up as a failure
        // of the cases that expect "light".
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
            // Sends 2 as the text "2", so a reader that converted strings to numbers would wrongly
            // report light.
            case PortalAnswer::String:
                connection.send(
                    message.createReply(wrapped(wrapped(QVariant(QString::number(b.scheme))))));
                break;
            case PortalAnswer::Error:
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                    QStringLiteral("no such setting")));
                break;
            // Nothing is sent, yet the function returns true, so the caller waits until its own
            // timeout.
            case PortalAnswer::Silence:
                break;
        }
        return true;
    }

  private:
    // Mutable because reads() is const and still has to lock.
    mutable QMutex mutex;
    PortalBehaviour behaviour;
    int read_count = 0;
};

// A private dbus-daemon, with the fake portal served from its own thread: the reader blocks the
// calling thread without an event loop, so a portal living on that thread could never answer.
class PortalBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // With --nofork the process QProcess started is the daemon itself, so TearDown() can
        // terminate it. The address arrives on standard output, and the loop below waits for a
        // whole line before reading it.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        while (!daemon.canReadLine()) ASSERT_TRUE(daemon.waitForReadyRead(5000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("skerrin-test-client")));
        ASSERT_TRUE(client->isConnected());
    }

    // Opens a second connection in the same process, so requests really travel through the daemon.
    // The service name is claimed last: once a client can find the name, the object behind it is
    // already registered.
    void start_portal() {
        server_thread.start();
        // Stored in the member before the assertions below, so TearDown() still stops the thread
        // if one of them fails.
        portal = new FakePortal;
        portal->moveToThread(&server_thread);
        QDBusConnection server =
            QDBusConnection::connectToBus(address, QStringLiteral("skerrin-test-portal"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                 portal));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // Runs after a skipped or failed SetUp() as well, hence the checks on portal and on the
    // daemon's state.
    void TearDown() override {
        if (portal) {
            QDBusConnection::disconnectFromBus(QStringLiteral("skerrin-test-portal"));
            // Deletes the portal on the thread it lives on and waits for that to finish. It needs
            // the thread's event loop, so it must come before quit().
            QMetaObject::invokeMethod(
                portal, [this] { delete portal; }, Qt::BlockingQueuedConnection);
            server_thread.quit();
            server_thread.wait();
        }
        client.reset();
        // Connection names are shared by the whole process. Without this, the next test would get
        // the old connection, tied to a dead daemon, under the same name.
        QDBusConnection::disconnectFromBus(QStringLiteral("skerrin-test-client"));
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }

    QProcess daemon;
    QString address;
    // A pointer because QDBusConnection has no default constructor and the address is known only
    // in SetUp().
    std::unique_ptr<QDBusConnection> client;
    QThread server_thread;
    // Owned by the fixture and without a parent, since a QObject with a parent cannot change
    // threads. Null means start_portal() has not created it.
    FakePortal* portal = nullptr;
};

TEST_F(PortalBus, NoPortalOnTheBusGivesDark) {
    EXPECT_EQ(read_portal_theme(*client), "dark");
}

TEST_F(PortalBus, PortalAnswers) {
    start_portal();
    // The faulty answers carry scheme 2, so "dark" there can come only from the fallback and not
    // from the number.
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
    // Every case must cost exactly one Read, the unanswered one included: a cached result would
    // leave the count behind, a retry would push it ahead.
    int expected_reads = 0;
    for (const auto& c : cases) {
        portal->set(c.behaviour);
        EXPECT_EQ(read_portal_theme(*client), c.theme) << c.name;
        EXPECT_EQ(portal->reads(), ++expected_reads) << c.name;
    }
}

}  // namespace
