#pragma once
// What the window tests share: one application per test program, a
// working directory of their own (RX40.INI is read from there), a record
// store in memory, and the message boxes the windows open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/desktop/widgets/message_box_prompter.h"
#include "store/file/memory_file_system.h"
#include "store/records/record_store.h"
#include "support/scripted_prompter.h"

namespace chronoly::testing_support {

// The application is ended after the last test rather than by a static
// destructor at exit, when the devices Qt keeps may already be gone.
inline QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "desktop_tests";
    static char* argv[] = {name, nullptr};
    struct Ending final : testing::Environment {
        explicit Ending(QApplication* app) : app_(app) {}
        void TearDown() override { delete app_; }
        QApplication* app_;
    };
    auto* instance = new QApplication(argc, argv);
    testing::AddGlobalTestEnvironment(new Ending(instance));
    return *instance;
}

// Lets queued work and deferred deletions run, as the event loop would.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The one message box open now (a test failure when there is not exactly one).
inline QMessageBox* openBox() {
    settle();
    const QList<QWidget*> boxes = MessageBoxPrompter::openBoxes();
    EXPECT_EQ(boxes.size(), 1);
    return boxes.size() == 1 ? qobject_cast<QMessageBox*>(boxes.front()) : nullptr;
}

// The top-level window of that object name that is showing, if any.
template <typename W = QWidget>
W* shownWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return qobject_cast<W*>(w);
    }
    return nullptr;
}

// Clicks the button of that object name inside `over`, as the user would.
inline void click(QWidget* over, const char* button) {
    auto* b = over->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
    settle();
}

// Clicks the day of the month `day` shows in the open calendar window.
inline void pickCalendarDay(QWidget* calendar, const QString& day) {
    for (QAbstractButton* b : calendar->findChildren<QAbstractButton*>()) {
        if (b->objectName().startsWith("day") && b->text() == day && b->isEnabled()) {
            b->click();
            break;
        }
    }
    settle();
}

inline void answer(QMessageBox* box, QMessageBox::StandardButton button) {
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(button), nullptr);
    box->button(button)->click();
    settle();
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        app();
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("chronoly-windows-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        settle();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    void writeIni(const std::string& text) { std::ofstream("RX40.INI", std::ios::binary) << text; }
    std::string ini() {
        std::ifstream in("RX40.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    MemoryFileSystem fs;
    RecordFileRegistry registry{fs};
    ScriptedPrompter storePrompter;
    RecordStore store{storePrompter, registry};

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace chronoly::testing_support
