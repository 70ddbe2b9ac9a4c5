/*
 * Tests of MessageBoxPrompter, which shows a Message as a QMessageBox and passes the chosen button
 * to a callback once the event loop runs. The tests find open boxes through the static
 * openBoxes(). beginWaiting, pause and endWaiting drive a separate non-modal waiting window.
 * Inside an UnattendedRunScope, a DefaultAnswerPrompter answers each message at once with its
 * default, and savePlacement writes nothing. Each test first calls app() so that a QApplication
 * exists.
 */
#include "app/desktop/widgets/message_box_prompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/widgets/unattended_run.h"
#include "app/desktop/widgets/widget_placement.h"
#include "runtime/ini_file.h"

namespace chronoly {
namespace {

using testing_support::app;

TEST(MessageBoxPrompter, ShowsTheMessageAndAnswersThroughTheEventLoop) {
    app();
    MessageBoxPrompter prompter;
    Message question{"Missed Task", "Backup was not run.  Run it now?", MessageIcon::Exclamation,
                     button::kYes | button::kNo, button::kNo};
    int answer = 0;
    prompter.show(question, [&](int b) { answer = b; });
    // One pass of the event loop runs before the test looks for the box, so the test holds whether
    // show() opens it at once or later.
    QApplication::processEvents();
    const auto boxes = MessageBoxPrompter::openBoxes();
    ASSERT_EQ(boxes.size(), 1);
    auto* box = qobject_cast<QMessageBox*>(boxes.front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Missed Task");
    EXPECT_EQ(box->text(), "Backup was not run.  Run it now?");
    // MessageIcon::Exclamation appears as QMessageBox::Warning, and the message's default button,
    // kNo, becomes the box's default.
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(answer, 0);  // nothing blocks: the answer comes later
    box->button(QMessageBox::Yes)->click();
    // Once events are processed after the click, the answer reaches the callback and the answered
    // box no longer counts as open.
    QApplication::processEvents();
    EXPECT_EQ(answer, button::kYes);
    EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty());
}

TEST(MessageBoxPrompter, ClosingTheBoxCountsAsItsCancel) {
    app();
    MessageBoxPrompter prompter;
    Message retry{"Auto Increment Error", "Attempts failed.", MessageIcon::Information,
                  button::kRetry | button::kCancel, button::kCancel};
    int answer = 0;
    prompter.show(retry, [&](int b) { answer = b; });
    QApplication::processEvents();
    const auto boxes = MessageBoxPrompter::openBoxes();
    ASSERT_EQ(boxes.size(), 1);
    // Closing the box without pressing a button answers kCancel, one of the two buttons this
    // message offers.
    boxes.front()->close();
    QApplication::processEvents();
    EXPECT_EQ(answer, button::kCancel);
}

// A wait shows what it waits for and blocks nothing; "Cancel" gives it up at
// its next look; its end takes the window away.
TEST(MessageBoxPrompter, AWaitIsShownInAWindowOfItsOwnThatCanGiveItUp) {
    app();
    MessageBoxPrompter prompter;
    prompter.beginWaiting("Waiting for SM.KDB");
    QApplication::processEvents();
    // A QPointer turns null when the window is deleted, and the end of the wait checks this.
    QPointer<QDialog> window = prompter.waitingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "Waiting");
    auto* text = window->findChild<QLabel*>("waitingText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Waiting for SM.KDB");
    EXPECT_EQ(text->accessibleName(), "Waiting for SM.KDB");

    // pauseOnce asks for a 20 ms pause and spins the event loop for up to 5000 ms until the
    // callback sets goOn. It returns true to go on, or false once the wait has been cancelled.
    const auto pauseOnce = [&prompter] {
        std::optional<bool> goOn;
        prompter.pause(std::chrono::milliseconds(20), [&goOn](bool g) { goOn = g; });
        EXPECT_FALSE(goOn.has_value());  // from the event loop, not at once
        EXPECT_TRUE(QTest::qWaitFor([&goOn] { return goOn.has_value(); }, 5000));
        return goOn;
    };
    EXPECT_EQ(pauseOnce(), true);
    window->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(pauseOnce(), false);
    prompter.endWaiting();
    QApplication::processEvents();
    // The window goes away by a deferred delete, so posted DeferredDelete events are sent here to
    // have it deleted before the QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // The next wait starts afresh.
    prompter.beginWaiting("Waiting again");
    // The cancel from the earlier wait is not carried over, so the first pause of the new wait
    // reports true.
    EXPECT_EQ(pauseOnce(), true);
    prompter.endWaiting();
}

TEST(UnattendedRun, QuestionsGetTheirDefaultAtOnceAndNoBoxOpens) {
    app();
    DefaultAnswerPrompter answerer;
    // While this scope lives, MessageBoxPrompter hands questions to the answerer instead of
    // opening boxes.
    const UnattendedRunScope unattended(&answerer);
    MessageBoxPrompter prompter;
    const Message missed{"Missed Task", "Backup was not run.  Run it now?",
                         MessageIcon::Exclamation, button::kYes | button::kNo, button::kNo};
    int answer = 0;
    prompter.show(missed, [&](int b) { answer = b; });
    // The default button comes back synchronously, before any event processing, and the answerer
    // keeps the message it was given.
    EXPECT_EQ(answer, button::kNo);
    EXPECT_EQ(answerer.shown, std::vector<Message>{missed});
    QApplication::processEvents();
    EXPECT_TRUE(MessageBoxPrompter::openBoxes().isEmpty());
}

TEST(UnattendedRun, OnlyTheOffscreenAndMinimalPlatformsAreUnattended) {
    EXPECT_TRUE(isUnattendedPlatform("offscreen"));
    EXPECT_TRUE(isUnattendedPlatform("minimal"));
    EXPECT_FALSE(isUnattendedPlatform("xcb"));
    EXPECT_FALSE(isUnattendedPlatform("wayland"));
}

using UnattendedPlacement = testing_support::WindowTest;

TEST_F(UnattendedPlacement, IsSavedOnlyWhenAttended) {
    QWidget window;
    window.setGeometry(40, 50, 300, 200);
    {
        DefaultAnswerPrompter answerer;
        const UnattendedRunScope unattended(&answerer);
        // Inside the scope savePlacement writes nothing, so XPosit reads back as 0. After the
        // scope ends, the same call stores the width of 300.
        savePlacement(window, "Main");
        EXPECT_EQ(readIniNumber(kIniFile, "Main", "XPosit"), 0);
    }
    savePlacement(window, "Main");
    EXPECT_EQ(readIniNumber(kIniFile, "Main", "Width"), 300);
}

}  // namespace
}  // namespace chronoly
