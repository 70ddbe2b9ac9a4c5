/*
 * Tests TrayDock against FakePort, which writes each window or tray-icon call it receives into its
 * log and keeps its icon, minimised and visible state in plain fields. Each test reports window
 * events or calls dock methods, then compares the log with the exact expected sequence of calls.
 * The fixture pairs one port with a dock built on it. Table-driven tests build a fresh FakePort
 * and TrayDock for each case so no state carries over between cases.
 */
#include "app/desktop/frame/tray_dock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chronoly {
namespace {

// A window and tray icon that log what is done to them.
class FakePort final : public TrayPort {
public:
    // The tip is logged even when adding fails, and iconShown follows addSucceeds, so a test can
    // act out a desktop with no tray.
    bool addIcon(const std::string& tip) override {
        log.push_back("add icon: " + tip);
        iconShown = addSucceeds;
        return addSucceeds;
    }
    // A failed removal leaves iconShown true, as if the icon were still on screen.
    bool removeIcon() override {
        log.push_back("remove icon");
        if (removeSucceeds) iconShown = false;
        return removeSucceeds;
    }
    void setIconTip(const std::string& tip) override { log.push_back("tip: " + tip); }
    std::string caption() const override { return title; }
    bool windowMinimised() const override { return minimised; }
    bool windowVisible() const override { return visible; }
    void leaveMinimised() override {
        minimised = false;
        log.push_back("leave minimised");
    }
    void hideWindow() override {
        visible = false;
        log.push_back("hide");
    }
    // Showing also clears minimised, so afterwards the window is both visible and not minimised.
    void showWindowNormal() override {
        visible = true;
        minimised = false;
        log.push_back("show normal");
    }
    void bringToFront() override { log.push_back("to front"); }

    std::string title = "Chronoly";
    bool addSucceeds = true;
    bool removeSucceeds = true;
    bool iconShown = false;
    bool minimised = false;
    bool visible = true;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class MainFrameTrayDock : public ::testing::Test {
protected:
    // The port is marked minimised before the dock is told, as a real window would already be.
    void minimise() {
        port.minimised = true;
        dock.windowMinimised();
    }
    FakePort port;
    // Declared after port, so port is constructed first and is ready when the dock takes it.
    TrayDock dock{port};
};

TEST_F(MainFrameTrayDock, MinimisingGoesToTheTrayWhereAnIconCanBeShown) {
    struct Case {
        const char* what;
        bool noTray;
        bool addSucceeds;
        bool inTray;
        Log log;
    };
    // A working tray adds the icon with the caption as tip and then hides the window. A failed add
    // leaves the window shown and out of the tray. NoTray makes no call at all.
    const Case cases[] = {
        {"a tray", false, true, true, {"add icon: Chronoly - Backup", "hide"}},
        {"no tray to show the icon in", false, false, false, {"add icon: Chronoly - Backup"}},
        {"NoTray", true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePort p;
        p.title = "Chronoly - Backup";
        p.addSucceeds = c.addSucceeds;
        TrayDock d(p);
        d.setNoTray(c.noTray);
        p.minimised = true;
        d.windowMinimised();
        EXPECT_EQ(d.inTray(), c.inTray);
        EXPECT_EQ(p.log, c.log);
        EXPECT_EQ(p.visible, !c.inTray);
        // In every case the window stays minimised; going to the tray hides it rather than
        // restoring it.
        EXPECT_TRUE(p.minimised);
        // A second report changes nothing.
        p.log.clear();
        d.windowMinimised();
        // The failed-add case is left unchecked here; only the settled cases must stay silent.
        if (c.inTray || c.noTray) {
            EXPECT_TRUE(p.log.empty());
        }
    }
}

TEST_F(MainFrameTrayDock, TheTipIsTheCaptionCutTo64Characters) {
    // Before the dock has been minimised, the tip is the restore hint and not the caption.
    EXPECT_EQ(dock.tip(), "Double-click here to restore");
    port.title = std::string(70, 'x');
    minimise();
    // A 70-character caption keeps its first 64 characters.
    EXPECT_EQ(dock.tip(), std::string(64, 'x'));
    EXPECT_EQ(port.log.front(), "add icon: " + std::string(64, 'x'));
    port.log.clear();
    dock.setTip("Chronoly - " + std::string(60, 'y'));
    // "Chronoly - " is 11 characters, plus 60 'y' makes 71, and cutting to 64 leaves 53 'y'. The
    // icon is shown, so the new tip goes straight to it.
    EXPECT_EQ(port.log, Log{"tip: Chronoly - " + std::string(53, 'y')});
}

TEST_F(MainFrameTrayDock, TheTipChangesTheIconOnlyWhileItIsShown) {
    // No icon is shown yet, so the tip is only stored and the port hears nothing.
    dock.setTip("Chronoly - Backup");
    EXPECT_TRUE(port.log.empty());
    EXPECT_EQ(dock.tip(), "Chronoly - Backup");
}

TEST_F(MainFrameTrayDock, RestoringFromTheTray) {
    struct Case {
        const char* what;
        bool removeSucceeds;
        bool addAgainSucceeds;
        bool inTray;
        Log log;
    };
    // If removal works, the window is shown and brought to front. If removal fails, the dock adds
    // the icon again and stays in the tray. If that add fails too, the window is shown but not
    // brought to front.
    const Case cases[] = {
        {"icon removed",
         true,
         true,
         false,
         {"leave minimised", "remove icon", "show normal", "to front"}},
        {"icon stays", false, true, true, {"leave minimised", "remove icon", "add icon: Chronoly"}},
        // With the icon gone for good the window must come back.
        {"icon lost",
         false,
         false,
         false,
         {"leave minimised", "remove icon", "add icon: Chronoly", "show normal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePort p;
        TrayDock d(p);
        p.minimised = true;
        d.windowMinimised();
        p.log.clear();
        p.removeSucceeds = c.removeSucceeds;
        p.addSucceeds = c.addAgainSucceeds;
        d.restore();
        EXPECT_EQ(d.inTray(), c.inTray);
        EXPECT_EQ(p.log, c.log);
    }
}

TEST_F(MainFrameTrayDock, RestoreDoesNothingOutsideTheTray) {
    // The dock never saw a minimise, so it is not in the tray and restore leaves the window alone.
    port.minimised = true;  // an ordinary minimised window
    dock.restore();
    EXPECT_TRUE(port.log.empty());
}

TEST_F(MainFrameTrayDock, ADueTaskBringsTheFrameBackFromTheTrayOrFromItsMinimisedState) {
    minimise();
    port.log.clear();
    dock.restoreForTask();
    EXPECT_EQ(port.log, (Log{"leave minimised", "remove icon", "show normal"}));
    EXPECT_FALSE(dock.inTray());

    port.log.clear();
    // With NoTray set, minimising adds no icon, so restoreForTask only has to leave the minimised
    // state.
    dock.setNoTray(true);
    minimise();
    dock.restoreForTask();
    EXPECT_EQ(port.log, Log{"leave minimised"});

    port.log.clear();
    dock.restoreForTask();  // neither minimised nor in the tray
    EXPECT_TRUE(port.log.empty());
}

TEST_F(MainFrameTrayDock, InTheTrayTheWindowStaysHiddenAndOutOfItItIsShown) {
    minimise();
    port.visible = true;  // something showed it
    port.log.clear();
    // The first call hides the shown window. The second finds it hidden already and logs nothing
    // more.
    dock.keepVisibility();
    EXPECT_EQ(port.log, Log{"hide"});
    dock.keepVisibility();
    EXPECT_EQ(port.log, Log{"hide"});

    dock.restore();
    port.visible = false;
    port.log.clear();
    dock.keepVisibility();
    // Once out of the tray, a hidden window is shown again.
    EXPECT_EQ(port.log, Log{"show normal"});
}

TEST_F(MainFrameTrayDock, CloseDownRemovesTheIcon) {
    minimise();
    port.log.clear();
    dock.removeForGood();
    // Only the icon goes; the window is not shown again.
    EXPECT_EQ(port.log, Log{"remove icon"});
    EXPECT_FALSE(dock.inTray());
    EXPECT_FALSE(port.iconShown);
}

}  // namespace
}  // namespace chronoly
