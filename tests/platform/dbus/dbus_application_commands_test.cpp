/*
 * Tests DBusApplicationCommands against a dbus-daemon the suite starts itself, with partner
 * processes (the DBUS_PARTNER_PATH program) that own a bus name and print each action they are
 * asked to activate. SetUpTestSuite starts the daemon once, reads its address and exports it, so
 * partners that open the session bus join the same daemon. Each send() builds a fresh
 * DBusApplicationCommands on the named "tests" connection, spins the Qt event loop until the
 * callback reports or 20 seconds pass, and times the wait. The last test checks the parsing
 * helpers actionOfCommand and objectPathOfBusName directly.
 */
#include "platform/dbus/dbus_application_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "support/child_process.h"

namespace chronoly {
namespace {

using testing_support::ChildProcess;

// A session bus of the tests' own, so that nothing on the user's bus is
// touched and every partner is one the test started.
class PrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because QCoreApplication keeps referring to argc and argv for as long as it
        // lives, so they must outlive this function.
        static int argc = 1;
        static char name[] = "dbus_tests";
        static char* argv[] = {name, nullptr};
        // Only one QCoreApplication may exist per process, so an instance made earlier, for
        // instance by another suite, is reused.
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
        daemon_ = new ChildProcess(
            {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"});
        // With --print-address=1 the daemon writes its address as its first stdout line. On a
        // timeout the address stays empty, and SetUp then fails every test with a clear message
        // instead of letting them hang on a missing bus.
        address_ = daemon_->readLine(std::chrono::seconds(20)).value_or("");
        // Overwrite is 1 so a user's real session bus is replaced. Partners inherit this
        // environment, so their sessionBus() reaches the private daemon.
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        // Drops the named connection before the daemon it points at is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("tests"));
        delete daemon_;
        daemon_ = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(address_.empty()) << "dbus-daemon did not start"; }

    // Every call asks for the connection named "tests", so one connection serves all tests until
    // TearDownTestSuite drops it.
    static QDBusConnection bus() {
        return QDBusConnection::connectToBus(QString::fromStdString(address_),
                                             QStringLiteral("tests"));
    }
    std::unique_ptr<ChildProcess> partner(const std::string& name, const std::string& path) {
        auto p =
            std::make_unique<ChildProcess>(std::vector<std::string>{DBUS_PARTNER_PATH, name, path});
        // The partner prints "ready" only after its object and bus name are registered, so
        // commands sent afterwards cannot race the registration.
        EXPECT_EQ(p->readLine(std::chrono::seconds(20)).value_or(""), "ready");
        return p;
    }

    struct Outcome {
        bool answered = false;
        bool opened = false;
        qint64 milliseconds = 0;
    };
    // The callback writes into outcome by reference. If it never fires within 20 seconds, answered
    // stays false and milliseconds holds roughly the full wait.
    Outcome send(const ApplicationCommand& command) {
        DBusApplicationCommands commands(bus());
        Outcome outcome;
        QElapsedTimer timer;
        timer.start();
        commands.execute(command, [&](bool opened) {
            outcome.answered = true;
            outcome.opened = opened;
        });
        (void)QTest::qWaitFor([&] { return outcome.answered; }, 20000);
        outcome.milliseconds = timer.elapsed();
        return outcome;
    }

    static ChildProcess* daemon_;
    static std::string address_;
};

ChildProcess* PrivateBus::daemon_ = nullptr;
std::string PrivateBus::address_;

TEST_F(PrivateBus, ThePartnerReceivesTheCommandAsAnAction) {
    auto editor = partner("org.example.Editor", "/org/example/Editor");
    struct Case {
        ApplicationCommand command;
        const char* received;
    };
    // The second case leaves the path empty yet must reach /org/example/Editor, the
    // dotted-name-to-path form checked at the end of this file. The third shows trailing blanks on
    // every field are trimmed. An argument in parentheses arrives as a separate word, e.g.
    // "open(notes.txt)" prints "action open notes.txt".
    const Case cases[] = {
        {{"org.example.Editor", "/org/example/Editor", "save"}, "action save"},
        {{"org.example.Editor", "", "open(notes.txt)"}, "action open notes.txt"},
        {{"org.example.Editor  ", "/org/example/Editor  ", "quit  "}, "action quit"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = send(c.command);
        EXPECT_TRUE(outcome.answered);
        EXPECT_TRUE(outcome.opened) << c.received;
        EXPECT_EQ(editor->readLine(std::chrono::seconds(10)).value_or(""), c.received);
    }
}

// Unknown name, empty name, malformed path and empty command. Each must still call back, with
// false.
TEST_F(PrivateBus, NoPartnerMeansTheConversationNeverOpens) {
    const ApplicationCommand cases[] = {
        {"org.example.Missing", "", "save"},
        {"", "/org/example/Editor", "save"},
        {"org.example.Editor", "not a path", "save"},
        {"org.example.Editor", "", ""},
    };
    for (const ApplicationCommand& c : cases) {
        const Outcome outcome = send(c);
        EXPECT_TRUE(outcome.answered) << c.application;
        EXPECT_FALSE(outcome.opened) << c.application;
    }
}

TEST_F(PrivateBus, APartnerThatNeverAnswersHoldsTheStepOnlyForTheTimeout) {
    auto frozen = partner("org.example.Frozen", "/org/example/Frozen");
    // SIGSTOP leaves the partner holding its name but unable to reply, so only the reply timeout
    // can end the call.
    frozen->signal(SIGSTOP);
    const Outcome outcome = send({"org.example.Frozen", "", "save"});
    // Killed right after the send so the stopped process does not linger past the test.
    frozen->signal(SIGKILL);
    EXPECT_TRUE(outcome.answered);
    // Allows 2000 ms of slack above the timeout for event-loop and process overhead.
    EXPECT_LT(outcome.milliseconds, DBusApplicationCommands::kReplyTimeoutMs + 2000);
}

TEST(ActionOfCommand, NameAndArgument) {
    EXPECT_EQ(actionOfCommand(QStringLiteral("save"))->name, QStringLiteral("save"));
    const auto open = actionOfCommand(QStringLiteral("open(a b.txt)"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->name, QStringLiteral("open"));
    ASSERT_EQ(open->parameters.size(), 1);
    // Rejected cases: only blanks, an argument with no name, and an unclosed parenthesis.
    EXPECT_FALSE(actionOfCommand(QStringLiteral("   ")));
    EXPECT_FALSE(actionOfCommand(QStringLiteral("(x)")));
    EXPECT_FALSE(actionOfCommand(QStringLiteral("open(x")));
    // Dots become slashes under a leading slash, and the hyphen, which object paths do not allow,
    // becomes an underscore.
    EXPECT_EQ(objectPathOfBusName(QStringLiteral("org.example.My-App")),
              QStringLiteral("/org/example/My_App"));
}

}  // namespace
}  // namespace chronoly
