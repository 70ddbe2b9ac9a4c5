/*
 * Tests for the Scripting list window and its step form, run against a RecordStore that the
 * fixture fills directly. Steps are added as scripting-table records. Each helper opens the table
 * and releases it again, so the table's open count reflects only the window. The window is started
 * through runAddScripting in a coroutine, found by object name, then driven by buttons, keys,
 * signals and its pop-up menu. Checks compare the rows on screen with the records read back in key
 * order. Prompts are answered from storePrompter, and fs can make reads fail or count writes.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cerrno>
#include <functional>
#include <tuple>

#include "app/desktop/widgets/number_entry.h"
#include "app/desktop/script/script_step_form.h"
#include "app/desktop/script/scripting_list_window.h"
#include "app/desktop/desktop_test_support.h"
#include "runtime/ini_file.h"
#include "store/layout/tables.h"

namespace chronoly {
namespace {

using namespace testing_support;

// A line of the list: action and details.
using Row = std::pair<std::string, std::string>;
using Rows = std::vector<Row>;
// A step in the table: task, sequence, keystrokes.
using Stored = std::tuple<std::int64_t, std::int64_t, std::string>;

// closed is set only after runAddScripting returns, so it shows that the window has closed.
// viewKeyList is passed straight through, and the fixture uses it to record which widget the key
// list was opened over.
QCoro::Task<void> scriptInto(bool* closed, RecordStore* store, std::int32_t taskId,
                             std::function<void(QWidget*)> viewKeyList) {
    co_await runAddScripting(nullptr, *store, taskId, std::move(viewKeyList));
    *closed = true;
}

class ScriptingWindowsTest : public WindowTest {
protected:
    // The table is opened to completion, written and released again. That leaves its open count at
    // 0, which later checks on openCount depend on. fill may set any further fields before the
    // add.
    void addStep(std::int32_t task, std::int64_t sequence, std::string_view action,
                 const std::function<void(Record&)>& fill = {}) {
        runToCompletion(store.useTable(store.scripting()));
        Record r(scriptingTable());
        r.setNumber(scr::Id, task);
        r.setNumber(scr::Sequence, sequence);
        r.setText(scr::Action, action);
        if (fill) fill(r);
        EXPECT_TRUE(store.scripting().add(r));
        store.releaseTable(store.scripting());
    }
    void addKeys(std::int32_t task, std::int64_t sequence, const std::string& keys) {
        addStep(task, sequence, "Send Keystrokes",
                [&](Record& r) { r.setText(scr::Keystrokes, keys); });
    }
    // Reads every record in scr::KeyId order as (task, sequence, keystrokes), so tests can see
    // what was written and where.
    std::vector<Stored> stored() {
        runToCompletion(store.useTable(store.scripting()));
        std::vector<Stored> out;
        Record r(scriptingTable());
        store.scripting().positionByKey(scr::KeyId);
        while (store.scripting().next(r)) {
            out.emplace_back(r.number(scr::Id), r.number(scr::Sequence), r.text(scr::Keystrokes));
        }
        store.releaseTable(store.scripting());
        return out;
    }

    // Starts the window and settles; if more than one visible "addScripting" window is found, the
    // last one is used.
    void open(std::int32_t taskId) {
        closed = false;
        running_ = scriptInto(&closed, &store, taskId,
                              [this](QWidget* over) { keyListOpenedOver = over; });
        settle();
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "addScripting" && w->isVisible())
                window = qobject_cast<ScriptingListWindow*>(w);
        }
        ASSERT_NE(window, nullptr);
    }
    QTreeWidget* list() { return window->findChild<QTreeWidget*>("stepList"); }
    // Each row is its Action and Details column text, as shown.
    Rows rows() {
        Rows out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list()->topLevelItem(i);
            out.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
        }
        return out;
    }
    int currentRow() { return list()->indexOfTopLevelItem(list()->currentItem()); }
    void highlight(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }
    // Buttons are looked up on the list window itself, not on the step form; pressInForm covers
    // the form.
    void press(const char* name) {
        window->findChild<QAbstractButton*>(name)->click();
        settle();
    }
    // Keys go to the step list, where the window's shortcuts such as Insert and Delete are
    // handled.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(list(), static_cast<Qt::Key>(key), modifiers);
        settle();
    }
    // The form is looked up as a child of the list window, so this turns null once the form is
    // gone after OK or Cancel.
    ScriptStepForm* form() { return window->findChild<ScriptStepForm*>("updateScripting"); }
    template <typename T>
    T* field(const char* name) {
        // A missing field fails the test here but is still returned as null.
        T* found = form()->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString frontPage() {
        auto* pages = field<QTabWidget>("actionPages");
        return pages->tabText(pages->currentIndex());
    }
    void pressInForm(const char* name) {
        field<QAbstractButton>(name)->click();
        settle();
    }
    // Selects everything first so the typed text replaces what was there. Typing goes through key
    // events, so the entry's length limit applies.
    void typeInto(QLineEdit* entry, const QString& text) {
        entry->selectAll();
        QTest::keyClicks(entry, text);
    }
    // Emits the context-menu signal directly at (4, 4) instead of clicking, then finds the menu by
    // its object name.
    QMenu* popup() {
        emit list()->customContextMenuRequested(QPoint(4, 4));
        settle();
        return window->findChild<QMenu*>("stepPopup");
    }

    ScriptingListWindow* window = nullptr;
    bool closed = false;
    QWidget* keyListOpenedOver = nullptr;

private:
    QCoro::Task<void> running_;
};

// Task 2's steps are stored as sequences 9, 4 and 6 and must show as 4, 6, 9. Task 1's step must
// not show at all.
TEST_F(ScriptingWindowsTest, TheListShowsTheTasksStepsInPlayingOrder) {
    addKeys(1, 1, "other task");
    addStep(2, 9, "Wait", [](Record& r) { r.setNumber(scr::SecondsToWait, 30); });
    addKeys(2, 4, "Hello[Enter]");
    addStep(2, 6, "Close Program");
    open(2);
    EXPECT_EQ(window->windowTitle(), "Scripting");
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(list()->headerItem()->text(0), "Action");
    EXPECT_EQ(list()->headerItem()->text(1), "Details");
    EXPECT_EQ(
        rows(),
        (Rows{{"Send Keystrokes", "Hello[Enter]"}, {"Close Program", ""}, {"Wait", "30 seconds"}}));
    EXPECT_EQ(currentRow(), 0);
    const std::pair<const char*, const char*> buttons[] = {
        {"addButton", "&Add"},
        {"changeButton", "&Change"},
        {"deleteButton", "&Delete"},
        {"closeButton", "Cl&ose"},
    };
    for (const auto& [name, text] : buttons) {
        EXPECT_EQ(window->findChild<QPushButton*>(name)->text(), text);
    }
    EXPECT_EQ(window->findChild<QToolButton*>("moveUpButton")->toolTip(),
              "Move the highlighted item up");
    EXPECT_EQ(window->findChild<QToolButton*>("moveDownButton")->toolTip(),
              "Move the highlighted item down");
    // The window holds the scripting table open for as long as it is shown, and its close releases
    // it.
    EXPECT_EQ(store.scripting().openCount(), 1) << "held while the window is open";
    press("closeButton");
    EXPECT_TRUE(closed);
    EXPECT_EQ(store.scripting().openCount(), 0);
}

TEST_F(ScriptingWindowsTest, AListThatCannotBeReadIsReportedAndCloses) {
    addKeys(1, 1, "a");
    // Held open here, so that only the reading of the steps fails.
    ASSERT_TRUE(runToCompletion(store.useTable(store.scripting()))->opened);
    // From here every read fails with EIO until it is set back to 0 below.
    fs.failReadsWith(EIO);
    bool ended = false;
    QCoro::Task<void> running = scriptInto(&ended, &store, 1, {});
    settle();
    fs.failReadsWith(0);
    EXPECT_TRUE(ended);
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Record Retrieval Error");
    // Only the test's own hold remains: the window released the table when it closed on the error.
    EXPECT_EQ(store.scripting().openCount(), 1);
    store.releaseTable(store.scripting());
}

// Each window reads its placement from its own section and writes it back there. The form's move
// is saved even though the form was cancelled.
TEST_F(ScriptingWindowsTest, BothWindowsKeepTheirPlacementUnderTheirOwnNames) {
    writeIni(
        "[AddScripting]\nXPosit=110\nYPosit=90\nWidth=520\nHeight=300\n"
        "[UpdateScripting]\nXPosit=130\nYPosit=95\nWidth=780\nHeight=460\n");
    addKeys(1, 1, "a");
    open(1);
    EXPECT_EQ(window->geometry(), QRect(110, 90, 520, 300));
    press("changeButton");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->geometry(), QRect(130, 95, 780, 460));
    form()->setGeometry(40, 45, 790, 470);
    pressInForm("cancelButton");
    window->setGeometry(60, 70, 530, 310);
    press("closeButton");
    const std::tuple<const char*, const char*, int> saved[] = {
        {"AddScripting", "XPosit", 60},
        {"AddScripting", "Width", 530},
        {"UpdateScripting", "XPosit", 40},
        {"UpdateScripting", "Width", 790},
    };
    for (const auto& [section, key, value] : saved) {
        EXPECT_EQ(readIniNumber("RX40.INI", section, key), value) << section << " " << key;
    }
}

TEST_F(ScriptingWindowsTest, ThePopUpMenuDimsChangeAndDeleteOnAnEmptyList) {
    struct Case {
        const char* name;
        bool withStep;
    };
    // The first case closes its window with no steps; the second adds one step, so Change and
    // Delete must come back.
    for (const Case& c : {Case{"empty", false}, Case{"one step", true}}) {
        SCOPED_TRACE(c.name);
        if (c.withStep) addKeys(1, 1, "a");
        open(1);
        QMenu* menu = popup();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0]->text(), "&Add");
        EXPECT_EQ(items[1]->text(), "&Change");
        EXPECT_EQ(items[2]->text(), "&Delete");
        EXPECT_TRUE(items[0]->isEnabled());
        EXPECT_EQ(items[1]->isEnabled(), c.withStep);
        EXPECT_EQ(items[2]->isEnabled(), c.withStep);
        menu->close();
        press("closeButton");
    }
}

// The stored sequences are 1, 2 and 5, so the new step takes 6, one past the highest, rather than
// the count plus one.
TEST_F(ScriptingWindowsTest, ANewStepIsAddedAtTheEndAndSavedByOk) {
    addKeys(3, 1, "one");
    addKeys(3, 2, "two");
    addKeys(3, 5, "five");
    open(3);
    press("addButton");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), "Adding Scripting");
    EXPECT_TRUE(field<QRadioButton>("sendKeystrokesChoice")->isChecked());
    EXPECT_EQ(frontPage(), "Keystrokes");
    // The record is written with empty keystrokes before the form opens, and OK then fills it in.
    EXPECT_EQ(stored().back(), Stored(3, 6, "")) << "reserved before the form opened";
    typeInto(field<QLineEdit>("keystrokes"), "Hello");
    pressInForm("okButton");
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(stored().back(), Stored(3, 6, "Hello"));
    EXPECT_EQ(rows().back(), Row("Send Keystrokes", "Hello"));
    // Row 3 is the fourth row, the new step at the end.
    EXPECT_EQ(currentRow(), 3) << "the new step is highlighted";
    EXPECT_TRUE(storePrompter.shown.empty());
}

TEST_F(ScriptingWindowsTest, ANewStepCancelledOrClosedLeavesTheStepsAsTheyWere) {
    addKeys(3, 1, "one");
    const std::vector<Stored> before = stored();
    open(3);
    for (const char* how : {"cancel", "escape"}) {
        SCOPED_TRACE(how);
        // Insert opens the same Adding form that the Add button does.
        key(Qt::Key_Insert);
        ASSERT_NE(form(), nullptr);
        typeInto(field<QLineEdit>("keystrokes"), "never mind");
        if (std::string_view(how) == "cancel") {
            pressInForm("cancelButton");
        } else {
            form()->reject();
            settle();
        }
        EXPECT_EQ(form(), nullptr);
        // Equal to the records read before opening, so the record reserved for the new step has
        // been taken out again.
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(rows(), (Rows{{"Send Keystrokes", "one"}}));
    }
}

TEST_F(ScriptingWindowsTest, TheChosenActionsPageComesToTheFront) {
    struct Case {
        const char* choice;
        QString label;
        std::string_view value;
        QString page;
    };
    // Each case pairs a radio button and its label with the action text it stores and the title of
    // the tab it brings forward.
    const Case cases[] = {
        {"sendKeystrokesChoice", "Send &Keystrokes", "Send Keystrokes", "Keystrokes"},
        {"ddeChoice", "&DDE (Dynamic Data Exchange)", "DDE (Dynamic Data Exchange)", "DDE"},
        {"setFocusChoice", "Set &Focus", "Set Focus", "Focus"},
        {"waitChoice", "&Wait", "Wait", "Wait"},
        {"closeProgramChoice", "Close Program", "Close Program", "Close"},
    };
    addStep(1, 1, "Set Focus");
    open(1);
    press("changeButton");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), "Changing Scripting");
    EXPECT_EQ(frontPage(), "Focus") << "the stored action's page on opening";
    EXPECT_EQ(field<QGroupBox>("actionChoices")->title(), "&Action");
    auto* pages = field<QTabWidget>("actionPages");
    ASSERT_EQ(pages->count(), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        auto* choice = field<QRadioButton>(c.choice);
        EXPECT_EQ(choice->text(), c.label);
        choice->click();
        EXPECT_EQ(frontPage(), c.page);
    }
    // Every page stays reachable whatever the choice.
    for (int i = 0; i < pages->count(); ++i) EXPECT_TRUE(pages->isTabEnabled(i));

    // Each choice stores its own value, and opens on its own page next time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        field<QRadioButton>(c.choice)->click();
        pressInForm("okButton");
        ASSERT_EQ(form(), nullptr);
        EXPECT_EQ(rows().front().first, c.value);
        // Ctrl+Return opens the Changing form on the highlighted step, the only one here, to check
        // that the stored action picks the page.
        key(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_NE(form(), nullptr);
        EXPECT_EQ(frontPage(), c.page);
    }
    pressInForm("cancelButton");
}

TEST_F(ScriptingWindowsTest, EachPageCarriesItsFieldsAndNotes) {
    addStep(1, 1, "Wait");
    open(1);
    press("changeButton");
    ASSERT_NE(form(), nullptr);
    struct Case {
        const char* page;
        QStringList labels;
        QStringList noteParts;
    };
    const Case cases[] = {
        {"keystrokesPage", {"&Keystrokes:"}, {"focus", "[AltB]", "Alt+B"}},
        {"waitPage",
         {"&Seconds To Wait Before Next Script Item Executes:", "Wait For Window:"},
         {"exact title", "asterisk", "Connect To*", "Leave blank whichever does not apply."}},
        {"focusPage", {"Foc&us On Window:"}, {"exact title", "asterisk", "Connect To*"}},
        {"ddePage",
         {"DDE &Application Name:", "DDE A&pplication Topic:", "DDE &Command:"},
         {"already be running"}},
        {"closePage", {}, {"focus", "Use with caution."}},
    };
    // Labels with a buddy are field captions: each buddy must be a line edit allowing 5 characters
    // if it is a NumberEntry, 80 otherwise. Labels with no buddy are gathered as note text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto* page = field<QWidget>(c.page);
        ASSERT_NE(page, nullptr);
        QStringList labels;
        QString notes;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->buddy()) {
                labels << label->text();
                const auto* entry = qobject_cast<QLineEdit*>(label->buddy());
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->maxLength(), qobject_cast<NumberEntry*>(label->buddy()) ? 5 : 80)
                    << label->text().toStdString();
            } else {
                notes += label->text() + " ";
            }
        }
        EXPECT_EQ(labels, c.labels);
        for (const QString& part : c.noteParts) {
            EXPECT_TRUE(notes.contains(part))
                << part.toStdString() << " in " << notes.toStdString();
        }
    }
    auto* viewKeys = field<QPushButton>("viewKeyListButton");
    EXPECT_EQ(viewKeys->text(), "View List of Abbreviations");
    viewKeys->click();
    // The key list is opened over the form, not over the list window.
    EXPECT_EQ(keyListOpenedOver, form());
    pressInForm("cancelButton");
}

TEST_F(ScriptingWindowsTest, AChangeIsSavedAndAnUnchangedStepIsNotWritten) {
    addKeys(4, 1, "first");
    addKeys(4, 2, "second");
    open(4);
    highlight(1);
    // A double-click on a row opens the Changing form for it, like the Change button.
    emit list()->itemDoubleClicked(list()->currentItem(), 0);
    settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(field<QLineEdit>("keystrokes")->text(), "second");
    // The store's count of writes is taken here, so that an OK with nothing changed can be shown
    // to write nothing.
    const std::uint64_t writes = fs.mutatingOperations();
    pressInForm("okButton");
    EXPECT_EQ(form(), nullptr) << "an unchanged step closes the form";
    EXPECT_EQ(fs.mutatingOperations(), writes) << "without writing";

    press("changeButton");
    ASSERT_NE(form(), nullptr);
    field<QRadioButton>("waitChoice")->click();
    typeInto(field<NumberEntry>("secondsToWait"), "12");
    typeInto(field<QLineEdit>("waitForWindow"), "Connect To*");
    pressInForm("okButton");
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(rows(), (Rows{{"Send Keystrokes", "first"}, {"Wait", "12 seconds"}}));
    EXPECT_EQ(currentRow(), 1);
    // Reads the second record in key order, which is the step just changed.
    runToCompletion(store.useTable(store.scripting()));
    Record r(scriptingTable());
    store.scripting().positionByKey(scr::KeyId);
    store.scripting().next(r);
    store.scripting().next(r);
    store.releaseTable(store.scripting());
    EXPECT_EQ(r.text(scr::Action), "Wait");
    EXPECT_EQ(r.number(scr::SecondsToWait), 12);
    EXPECT_EQ(r.text(scr::WaitForWindow), "Connect To*");
    EXPECT_EQ(r.text(scr::Keystrokes), "second") << "the other pages' fields are kept";
}

TEST_F(ScriptingWindowsTest, SecondsThatDoNotFitKeepTheFormOpen) {
    addStep(1, 1, "Wait");
    open(1);
    press("changeButton");
    ASSERT_NE(form(), nullptr);
    field<QRadioButton>("sendKeystrokesChoice")->click();
    // "1x" does not fit the seconds field, though it is on the Wait page and the Keystrokes action
    // is chosen.
    typeInto(field<NumberEntry>("secondsToWait"), "1x");
    pressInForm("okButton");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(frontPage(), "Wait") << "the entry's page comes forward";
    pressInForm("cancelButton");
}

TEST_F(ScriptingWindowsTest, DeletingAsksFirst) {
    addKeys(1, 1, "keep");
    addKeys(1, 2, "drop");
    open(1);
    highlight(1);
    struct Case {
        int answer;
        Rows rows;
    };
    // Cancel leaves both steps; OK removes the highlighted second one.
    const Case cases[] = {
        {button::kCancel, {{"Send Keystrokes", "keep"}, {"Send Keystrokes", "drop"}}},
        {button::kOk, {{"Send Keystrokes", "keep"}}},
    };
    for (const Case& c : cases) {
        storePrompter.shown.clear();
        storePrompter.answers = {c.answer};
        key(Qt::Key_Delete);
        EXPECT_EQ(form(), nullptr) << "no form for a delete";
        ASSERT_EQ(storePrompter.shown.size(), 1u);
        EXPECT_EQ(storePrompter.shown[0].caption, "Confirm Delete");
        EXPECT_EQ(rows(), c.rows);
    }
    EXPECT_EQ(currentRow(), 0) << "the highlight stays where the step was";
}

TEST_F(ScriptingWindowsTest, TheArrowsMoveTheHighlightedStep) {
    addKeys(1, 3, "A");
    addKeys(1, 7, "B");
    open(1);
    highlight(1);
    // After moving, B and A hold sequences 6 and 7, not their old 3 and 7.
    press("moveUpButton");
    EXPECT_EQ(rows(), (Rows{{"Send Keystrokes", "B"}, {"Send Keystrokes", "A"}}));
    EXPECT_EQ(currentRow(), 0) << "the highlight moves with the step";
    EXPECT_EQ(stored(), (std::vector<Stored>{{1, 6, "B"}, {1, 7, "A"}}));
    press("moveUpButton");
    // Moving the first step up changes no record.
    EXPECT_EQ(stored(), (std::vector<Stored>{{1, 6, "B"}, {1, 7, "A"}})) << "already first";
    press("moveDownButton");
    EXPECT_EQ(rows(), (Rows{{"Send Keystrokes", "A"}, {"Send Keystrokes", "B"}}));
    EXPECT_EQ(currentRow(), 1);
}

TEST_F(ScriptingWindowsTest, AStepForNoTaskIsReportedAndTheFormCarriesOn) {
    // Task 0 stands for no task. Add still opens the form after the error, and OK stores the step
    // under task 0 with sequence 1.
    open(0);
    press("addButton");
    ASSERT_EQ(storePrompter.shown.size(), 1u);
    EXPECT_EQ(storePrompter.shown[0].caption, "Internal Error");
    EXPECT_EQ(storePrompter.shown[0].text, "Unable to attach script to scheduled item.");
    ASSERT_NE(form(), nullptr);
    typeInto(field<QLineEdit>("keystrokes"), "orphan");
    pressInForm("okButton");
    EXPECT_EQ(stored(), (std::vector<Stored>{{0, 1, "orphan"}}));
}

}  // namespace
}  // namespace chronoly
