/*
 * Tests for the key list window, the find dialog and printing over it, and the Scripting Status
 * window. The key list tests run viewScriptKeys in a coroutine. They find its windows among the
 * visible top-level widgets by object name and drive them through named buttons. Answers to any
 * prompt are queued in storePrompter beforehand. Reading is done in batches on ticks of a progress
 * dialog, so tests either tick it by hand or wait for busy() to clear. The status tests build a
 * SystemInfo over a ScriptQueue and a window-list callback that counts how often it is read.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/script/key_list_window.h"
#include "app/desktop/script/scripting_status_window.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Returns the first visible top-level widget with this object name, or null when none is shown or
// when qobject_cast finds it is not a T.
template <typename T>
T* shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return qobject_cast<T*>(w);
    }
    return nullptr;
}

// closed is set only once viewScriptKeys has returned, so it tells the test whether the window has
// been closed.
QCoro::Task<void> viewInto(bool* closed, RecordStore* store) {
    // No shipped key list: only the working directory's counts here.
    co_await viewScriptKeys(nullptr, *store, nullptr, "");
    *closed = true;
}

class KeyListWindowTest : public WindowTest {
protected:
    // Opened in binary and truncated, so the file holds exactly these bytes and line ends stay as
    // given.
    void writeKeyFile(const std::string& text) {
        std::ofstream(kKeyFileName, std::ios::binary) << text;
    }
    // Opens the window; reading has begun, but no batch is read yet.
    void open() {
        // Reset first so that a close from an earlier open in the same test cannot pass for this
        // one.
        closed = false;
        // The task is kept in running_ so that the coroutine outlives this call while the test
        // drives the window.
        running_ = viewInto(&closed, &store);
        window = shown<KeyListWindow>("keyListWindow");
        ASSERT_NE(window, nullptr);
        // Either child may be null; progress stays null when the file cannot be loaded, which the
        // error test relies on.
        list = window->findChild<QListWidget*>("keyList");
        progress = window->findChild<KeyFileProgress*>("keyFileProgress");
    }
    void openAndRead() {
        open();
        ASSERT_NE(progress, nullptr);
        // Waits up to 5 seconds for every batch to be read before the test looks at the list.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->busy(); }, 5000));
        settle();
    }
    // Assumes progress is non-null, so call it only after the progress dialog was found.
    QString progressText() { return progress->findChild<QLabel*>("progressText")->text(); }
    void press(QWidget* parent, const char* name) {
        auto* button = parent->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        settle();
    }
    // Opens the find dialog from the window and fills it in. direction is the object name of a
    // radio button, "down" or "up". The dialog's own findButton then runs the search.
    void find(const char* text, bool wholeWord, const char* direction) {
        press(window, "findButton");
        auto* dialog = shown<FindTextDialog>("findDialog");
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("findWhat")->setText(text);
        dialog->findChild<QCheckBox*>("wholeWord")->setChecked(wholeWord);
        dialog->findChild<QRadioButton*>(direction)->setChecked(true);
        press(dialog, "findButton");
    }

    KeyListWindow* window = nullptr;
    QListWidget* list = nullptr;
    KeyFileProgress* progress = nullptr;
    bool closed = false;

private:
    QCoro::Task<void> running_;
};

// Builds count lines, each exactly bytes long with its newline; linesOf(500, 100) gives 500 lines
// and 50,000 bytes.
std::string linesOf(int count, int bytes) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(static_cast<std::size_t>(bytes - 1), 'k') + '\n';
    return text;
}

// Before any tick the progress text reads "0% Completed" with no padding; once a batch is read the
// percentage is padded, as in " 40% Completed".
TEST_F(KeyListWindowTest, ReadsTheFileWithProgressIntoAFixedPitchList) {
    writeKeyFile(linesOf(500, 100));
    open();
    EXPECT_EQ(window->windowTitle(), "List of Key Abbreviations");
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), "Reading File");
    EXPECT_EQ(progress->findChild<QLabel*>("progressHeading")->text(), "List of Key Abbreviations");
    EXPECT_EQ(progressText(), "0% Completed");
    // One tick reads one batch: 200 of the 500 lines, hence 40%.
    progress->tick();
    EXPECT_EQ(progressText(), " 40% Completed");
    EXPECT_EQ(progress->findChild<QProgressBar*>("progressBar")->value(), 40);
    EXPECT_EQ(list->count(), 200);

    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->busy(); }, 5000));
    // The remaining ticks are left to the window's own timer, so the test only waits.
    EXPECT_EQ(list->count(), 500);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(QFontInfo(list->font()).fixedPitch());
    EXPECT_TRUE(storePrompter.shown.empty());
    press(window, "closeButton");
    EXPECT_TRUE(closed);
    // Closing the window writes its placement under the [ViewScriptKeys] section.
    EXPECT_NE(ini().find("[ViewScriptKeys]"), std::string::npos);
}

TEST_F(KeyListWindowTest, StoppingKeepsTheLinesReadOnlyOnceConfirmed) {
    writeKeyFile(linesOf(500, 100));
    open();
    ASSERT_NE(progress, nullptr);
    progress->tick();

    // No settling while reading goes on: the timer would read on.
    auto* cancel = progress->findChild<QPushButton*>("cancelButton");
    // Cancel answers the confirmation with "don't stop", so reading carries on and the next tick
    // takes it from 200 to 400 lines, 80%.
    storePrompter.answers = {button::kCancel};
    cancel->click();
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Cancel Request");
    EXPECT_EQ(storePrompter.shown[0].text,
              "Are you certain you want to stop loading KEYCODES.TXT?");
    EXPECT_TRUE(progress->isVisible()) << "reading goes on";
    progress->tick();
    EXPECT_EQ(progressText(), " 80% Completed");

    // This time the answer is OK: reading stops and the 400 lines already read stay in the list.
    storePrompter.answers = {button::kOk};
    cancel->click();
    settle();
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(shown<KeyFileProgress>("keyFileProgress"), nullptr);
    EXPECT_EQ(list->count(), 400);
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(KeyListWindowTest, AMissingEmptyOrHugeFileIsReportedAndTheListDisabled) {
    struct Case {
        const char* name;
        std::uint64_t bytes;  // of the file; none at all when missing
        const char* text;
    };
    // An empty file is modelled with bytes 1: the write loop's test, written + 1 < 1, fails at
    // once, so the file exists with no text.
    const Case cases[] = {
        {"missing", 0, "KEYCODES.TXT File Load Error.  Error: File Not Found (2)."},
        {"empty", 1, "KEYCODES.TXT File Load Error.  The file you've requested contains no text."},
        {"50 MB", 50ull << 20,
         "KEYCODES.TXT File Load Error.  Error: It holds 50 MB, more than the 8 MB a list of key "
         "names may hold (27)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each time so that no file from an earlier case leaks into this one.
        std::remove(kKeyFileName);
        if (c.bytes > 0) {
            std::ofstream file(kKeyFileName, std::ios::binary);
            const std::string line = "F1  help\n";
            // Writes whole 9-byte lines until the total reaches bytes - 1. For 50 MB that is the
            // first multiple of 9 at or past 52,428,799.
            for (std::uint64_t written = 0; written + 1 < c.bytes; written += line.size()) {
                file << line;
            }
        }
        // Cleared so that shown[0] is this case's prompt.
        storePrompter.shown.clear();
        open();
        // A load error opens no progress dialog at all.
        EXPECT_EQ(progress, nullptr);
        ASSERT_EQ(storePrompter.shown.size(), 1u);
        EXPECT_EQ(storePrompter.shown[0].caption, "File Load Error");
        EXPECT_EQ(storePrompter.shown[0].text, c.text);
        settle();
        EXPECT_TRUE(window->isVisible()) << "the window stays open";
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(list->count(), 0);
        // Every button that works on the list is dimmed with it.
        for (const char* button : {"findButton", "findNextButton", "printButton"}) {
            EXPECT_FALSE(window->findChild<QPushButton*>(button)->isEnabled()) << button;
        }
        press(window, "closeButton");
        EXPECT_TRUE(closed);
    }
}

TEST_F(KeyListWindowTest, FindHighlightsMatchesAndAsksBeforeGoingRound) {
    writeKeyFile("Alt key\nALTB  Alt+B\nShift ALT\nTab key\n");
    openAndRead();
    ASSERT_EQ(list->count(), 4);
    // Find Next is dimmed until a search has been made.
    EXPECT_FALSE(window->findChild<QPushButton*>("findNextButton")->isEnabled());

    press(window, "findButton");
    auto* dialog = shown<FindTextDialog>("findDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Searching Text...");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("findWhat")->maxLength(), 20);
    EXPECT_EQ(dialog->findChild<QCheckBox*>("wholeWord")->text(), "Match &Whole Word Only");
    EXPECT_EQ(dialog->findChild<QCheckBox*>("matchCase")->text(), "Match &Case");
    EXPECT_TRUE(dialog->findChild<QRadioButton*>("down")->isChecked());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("findButton")->isEnabled()) << "nothing to find";
    press(dialog, "cancelButton");
    // A cancelled search leaves no row highlighted.
    EXPECT_EQ(list->currentRow(), -1);

    // Matching is case-blind here, so "Alt" on row 0 is a whole-word match for "alt".
    find("alt", true, "down");
    EXPECT_EQ(list->currentRow(), 0);
    press(window, "findNextButton");
    // Row 1 is passed over under whole word, so the next match is "ALT" on row 2.
    EXPECT_EQ(list->currentRow(), 2) << "ALTB is not the whole word";
    EXPECT_TRUE(storePrompter.shown.empty());

    // Past the last match: the question, then round to the top.
    storePrompter.answers = {button::kYes};
    press(window, "findNextButton");
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "End of File Error");
    EXPECT_EQ(list->currentRow(), 0);

    storePrompter.answers = {button::kNo};
    // The search goes upward from row 0 and finds nothing above it, so the Beginning of File
    // question comes instead.
    find("key", false, "up");
    ASSERT_EQ(storePrompter.shown.size(), 2u);
    EXPECT_EQ(storePrompter.shown[1].caption, "Beginning of File Error");
    EXPECT_EQ(list->currentRow(), 0) << "No stays where it was";
}

TEST(KeyListPrinting, EveryLineIsPrintedPageAfterPage) {
    app();
    struct Case {
        int lines;
        bool severalPages;
    };
    // Three lines fit on one page; 400 lines must spill onto more.
    for (const Case c : {Case{3, false}, Case{400, true}}) {
        SCOPED_TRACE(c.lines);
        const std::string file = ::testing::TempDir() + "chronoly-keys.pdf";
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        const std::vector<std::string> lines(static_cast<std::size_t>(c.lines), "CtrlAltDelete");
        ASSERT_TRUE(printKeyLines(printer, lines));
        std::ifstream in(file, std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), {});
        std::size_t pages = 0;
        // Counts page objects in the PDF. The trailing newline keeps "/Type /Pages", the page
        // tree, from being counted as a page.
        for (std::size_t at = pdf.find("/Type /Page\n"); at != std::string::npos;
             at = pdf.find("/Type /Page\n", at + 1)) {
            ++pages;
        }
        EXPECT_EQ(pages > 1, c.severalPages) << pages << " pages";
        EXPECT_GE(pages, 1u);
        std::remove(file.c_str());
    }
}

// Builds a queue entry whose step is a scripting-table record, filled in with the given task id,
// sequence, action, keystrokes and seconds.
ScriptQueueEntry stepOf(int id, int sequence, const char* action, const char* keys, int seconds) {
    ScriptQueueEntry entry{Record(scriptingTable())};
    entry.step.setNumber(scr::Id, id);
    entry.step.setNumber(scr::Sequence, sequence);
    entry.step.setText(scr::Action, action);
    entry.step.setText(scr::Keystrokes, keys);
    entry.step.setNumber(scr::SecondsToWait, seconds);
    return entry;
}

// Collects the text of every column of one top-level item. The list comes back empty when the
// index has no item, since a null item ends the loop.
QStringList row(QTreeWidget* list, int index) {
    QStringList texts;
    QTreeWidgetItem* item = list->topLevelItem(index);
    for (int column = 0; item && column < item->columnCount(); ++column) {
        texts.append(item->text(column));
    }
    return texts;
}

// window is a QPointer, so it turns null once the window deletes itself on close.
class ScriptingStatusTest : public WindowTest {
protected:
    QString text(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    QTreeWidget* listNamed(const char* name) { return window->findChild<QTreeWidget*>(name); }

    void SetUp() override {
        WindowTest::SetUp();
        // The callback counts each read and returns a copy of whatever windows holds at that
        // moment. A test changes what the window shows by changing windows.
        window = new SystemInfo(queue, [this] {
            ++windowListReads;
            return windows;
        });
    }

    ScriptQueue queue;
    std::vector<DesktopWindow> windows;
    int windowListReads = 0;
    QPointer<SystemInfo> window;
};

TEST_F(ScriptingStatusTest, FollowsTheQueueAndTheLastWindowList) {
    window->open();
    EXPECT_EQ(window->windowTitle(), "Scripting Status");
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    EXPECT_EQ(text("scriptCount"), "0 Script Items");
    EXPECT_EQ(text("windowCount"), "0 Active Tasks");
    EXPECT_EQ(listNamed("scriptList")->topLevelItemCount(), 0);
    EXPECT_EQ(listNamed("windowList")->topLevelItemCount(), 0);
    auto* header = listNamed("scriptList")->headerItem();
    EXPECT_EQ(header->text(4), "Seconds To Wait");

    std::vector<ScriptQueueEntry> steps;
    steps.push_back(stepOf(12, 1, "Send Keystrokes", "Hello[EnterKey]", 5));
    steps.push_back(stepOf(12, 2, "Set Focus", "", 0));
    queue.append(std::move(steps));
    // The handle 0x3A00007 is shown in decimal, 60817415, right-aligned in 10 characters. The
    // 130-character title is cut to 124.
    windows = {{0x3A00007, "xterm"}, {42, std::string(130, 't')}};
    // The window picks up changes on its refresh timer, so the test waits up to 3 seconds rather
    // than checking at once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return text("scriptCount") == "2 Script Items"; }, 3000));
    EXPECT_EQ(text("windowCount"), "2 Active Tasks");
    // Task id and sequence are right-aligned in 13 characters and seconds in 5.
    EXPECT_EQ(row(listNamed("scriptList"), 0),
              (QStringList{"           12", "            1", "Send Keystrokes", "Hello[EnterKey]",
                           "    5"}));
    EXPECT_EQ(row(listNamed("scriptList"), 1).at(2), "Set Focus");
    EXPECT_EQ(row(listNamed("windowList"), 0), (QStringList{"  60817415", "xterm"}));
    EXPECT_EQ(row(listNamed("windowList"), 1).at(1), QString(124, 't'));

    queue.popFront();
    windows.clear();
    ASSERT_TRUE(QTest::qWaitFor([this] { return text("scriptCount") == "1 Script Items"; }, 3000));
    EXPECT_EQ(text("windowCount"), "0 Active Tasks");
    EXPECT_EQ(row(listNamed("scriptList"), 0).at(2), "Set Focus");
    EXPECT_EQ(listNamed("windowList")->topLevelItemCount(), 0);

    // Closing stops the reading of the list and keeps the placement.
    window->findChild<QPushButton*>("okButton")->click();
    settle();
    EXPECT_TRUE(window.isNull());
    // The count is taken after the close. Two refresh periods with no new reads show that the
    // timer has stopped.
    const int reads = windowListReads;
    QTest::qWait(2 * SystemInfo::kRefreshMilliseconds);
    EXPECT_EQ(windowListReads, reads);
    EXPECT_NE(ini().find("[SystemInfo]"), std::string::npos);
}

}  // namespace
}  // namespace chronoly
