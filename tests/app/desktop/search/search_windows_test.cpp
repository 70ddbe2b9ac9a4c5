/*
 * Tests the match-type question, the limits window it opens for ranges, the match-type indicator
 * and the progress window, each through widgets looked up by object name. The match-type tests
 * start askMatchType as a coroutine through askInto, click buttons in the window it shows, settle
 * the event loop, and then read the fixture's result_. result_ stays empty until the question
 * ends, and an empty inner optional means the question was cancelled. The progress tests run a
 * ten-step job under ProgressWindowRunner and pump the event loop by hand, expecting one job step
 * per pass.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/search/match_type_indicator.h"
#include "app/desktop/search/match_type_window.h"
#include "app/desktop/search/progress_window.h"
#include "search/schedule_search.h"

namespace chronoly {
namespace {

using namespace testing_support;

// Awaits the question and stores its answer, so result_ is set only once the question ends. The
// outer optional marks that it ended; the inner optional is empty on cancel and holds the choice
// otherwise. The "5" argument is the text the limits window later shows in lowerLimit.
QCoro::Task<void> askInto(std::optional<std::optional<MatchChoice>>* result, SearchFieldType field,
                          MatchType current) {
    *result = co_await askMatchType(nullptr, field, current, "5", "");
}

// Settles first, so a window opened by a coroutine that has just started is visible. Returns the
// first visible top-level widget with that object name, cast to W, or null when none matches or
// the cast fails.
template <typename W>
W* shown(const char* name) {
    settle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return qobject_cast<W*>(w);
    }
    return nullptr;
}

// findChild searches all descendants, so buttons inside layouts or group boxes are found too; the
// result is null when no button has the name.
QPushButton* buttonOf(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(name);
}

class MatchTypeWindowTest : public WindowTest {
protected:
    // The task is kept in running_ so the coroutine lives as long as the fixture; a later open
    // replaces the previous task.
    MatchTypeWindow* open(SearchFieldType field, MatchType current) {
        running_ = askInto(&result_, field, current);
        return shown<MatchTypeWindow>("ASKMATCHTYPE_$WINDOW");
    }
    // Each radio button is named "matchType" plus the integer value of its MatchType, so the tests
    // pass static_cast<int>(MatchType::...) as n.
    QRadioButton* choice(QWidget* window, int n) {
        return window->findChild<QRadioButton*>(QString("matchType%1").arg(n));
    }

    // The outer optional is empty while the question is open; the inner optional is empty after a
    // cancel.
    std::optional<std::optional<MatchChoice>> result_;
    QCoro::Task<void> running_;
};

TEST_F(MatchTypeWindowTest, OffersTheFieldTypesChoicesWithTheCurrentOnePicked) {
    struct Case {
        SearchFieldType field;
        MatchType current;
        const char* caption;
    };
    for (const Case& c : {Case{SearchFieldType::String, MatchType::Contains, "STRING"},
                          Case{SearchFieldType::Date, MatchType::Year, "DATE"},
                          Case{SearchFieldType::Check, MatchType::Ignore, "CHECK"},
                          Case{SearchFieldType::Text, MatchType::BeginsWith, "TEXT"}}) {
        MatchTypeWindow* window = open(c.field, c.current);
        ASSERT_NE(window, nullptr) << c.caption;
        EXPECT_EQ(window->windowTitle(), QString("Match Type for %1 Field").arg(c.caption));
        EXPECT_EQ(window->findChild<QGroupBox*>("matchTypes")->title(), "Select match type");
        EXPECT_EQ(buttonOf(window, "okButton")->text(), "&OK");
        EXPECT_EQ(buttonOf(window, "cancelButton")->text(), "Cancel");
        // Walks every value from 0 to kMatchTypeCount - 1 cast to MatchType, which assumes the
        // enum is numbered densely from zero.
        for (int n = 0; n < kMatchTypeCount; ++n) {
            const auto match = static_cast<MatchType>(n);
            QRadioButton* b = choice(window, n);
            EXPECT_EQ(b->text().toStdString(), matchTypeChoice(match));
            EXPECT_EQ(b->isEnabled(), offersMatchType(c.field, match)) << c.caption << " " << n;
            EXPECT_EQ(b->isChecked(), match == c.current) << c.caption << " " << n;
        }
        EXPECT_EQ(window->chosen(), c.current);
        buttonOf(window, "cancelButton")->click();
        settle();
        ASSERT_TRUE(result_);
        EXPECT_FALSE(*result_);  // cancelled
        // Resetting makes the next case's ASSERT_TRUE(result_) prove that its own question ended,
        // not the one before.
        result_.reset();
    }
}

// A choice that is not a range ends the question as soon as OK is pressed.
TEST_F(MatchTypeWindowTest, OkTakesTheChosenType) {
    MatchTypeWindow* window = open(SearchFieldType::String, MatchType::BeginsWith);
    ASSERT_NE(window, nullptr);
    choice(window, static_cast<int>(MatchType::EndsWith))->click();
    buttonOf(window, "okButton")->click();
    settle();
    ASSERT_TRUE(result_ && *result_);
    EXPECT_EQ((*result_)->match, MatchType::EndsWith);
    // shown settles before it looks, so this also shows that no limits window opens later.
    EXPECT_EQ(shown<QDialog>("GETUPPERLIMIT_$WINDOW"), nullptr);
}

// Choosing a range makes OK open the limits window instead of ending the question; the limits
// typed there are returned with the choice.
TEST_F(MatchTypeWindowTest, ARangeAsksForItsLimits) {
    MatchTypeWindow* window = open(SearchFieldType::Number, MatchType::Equals);
    ASSERT_NE(window, nullptr);
    choice(window, static_cast<int>(MatchType::InsideRange))->click();
    buttonOf(window, "okButton")->click();
    auto* limits = shown<UpperLimitWindow>("GETUPPERLIMIT_$WINDOW");
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->windowTitle(), "Enter Upper Limit");
    EXPECT_EQ(buttonOf(limits, "okButton")->text(), " &OK");
    EXPECT_EQ(buttonOf(limits, "cancelButton")->text(), "&Cancel");
    auto* lower = limits->findChild<QLineEdit*>("lowerLimit");
    auto* upper = limits->findChild<QLineEdit*>("upperLimit");
    EXPECT_EQ(lower->text(), "5");
    EXPECT_EQ(lower->accessibleName(), "Lower Limit");
    EXPECT_EQ(upper->accessibleName(), "Upper Limit");
    EXPECT_EQ(upper->maxLength(), 20);
    EXPECT_EQ(lower->maxLength(), 20);
    upper->setText("10");
    // The question is still running while the limits window is open.
    EXPECT_FALSE(result_);
    buttonOf(limits, "okButton")->click();
    settle();
    ASSERT_TRUE(result_ && *result_);
    EXPECT_EQ((*result_)->match, MatchType::InsideRange);
    EXPECT_EQ((*result_)->lowerLimit, "5");
    EXPECT_EQ((*result_)->upperLimit, "10");
}

// Cancelling the limits window cancels the whole question, so result_ is set but holds no choice.
TEST_F(MatchTypeWindowTest, CancellingTheLimitsCancelsTheChoice) {
    MatchTypeWindow* window = open(SearchFieldType::Date, MatchType::Equals);
    ASSERT_NE(window, nullptr);
    choice(window, static_cast<int>(MatchType::OutsideRange))->click();
    buttonOf(window, "okButton")->click();
    auto* limits = shown<UpperLimitWindow>("GETUPPERLIMIT_$WINDOW");
    ASSERT_NE(limits, nullptr);
    buttonOf(limits, "cancelButton")->click();
    settle();
    ASSERT_TRUE(result_);
    EXPECT_FALSE(*result_);
}

// The indicator starts blank. Each listed type shows its symbol with a tooltip, and the DejaVu
// Sans font is used exactly when matchTypeSymbol reports a sign. Ignore clears the text again.
TEST_F(WindowTest, IndicatorShowsTheSymbolOfEachMatchType) {
    QWidget parent;
    MatchTypeIndicator indicator(&parent, "Description");
    EXPECT_EQ(indicator.text(), "");
    EXPECT_EQ(indicator.accessibleName(), "Description match type");
    const std::pair<MatchType, const char*> cases[] = {
        {MatchType::Equals, "="},
        {MatchType::NotEquals, "\u2260"},
        {MatchType::MoreOrEqual, "\u2265"},
        {MatchType::InsideRange, "\u2194"},
        {MatchType::OutsideRange, "\u25CA"},
        {MatchType::BeginsWith, "\u2192"},
        {MatchType::NotContains, "\u2228"},
        {MatchType::MonthOfYear, "m"},
        {MatchType::YearMonth, "Y"},
    };
    for (auto [match, symbol] : cases) {
        indicator.showMatchType(match);
        EXPECT_EQ(indicator.text(), QString::fromUtf8(symbol)) << static_cast<int>(match);
        EXPECT_EQ(indicator.font().family() == "DejaVu Sans", matchTypeSymbol(match).sign);
        EXPECT_FALSE(indicator.toolTip().isEmpty());
    }
    // The loop ends on YearMonth, so this is the description of the last type shown.
    EXPECT_EQ(indicator.accessibleDescription(), "In this year + month");
    // The signs are drawn, not replaced by boxes.
    indicator.showMatchType(MatchType::NotEquals);
    // inFont checks that the indicator's font has a glyph for U+2260, the NotEquals sign.
    EXPECT_TRUE(QFontMetrics(indicator.font()).inFont(QChar(0x2260)));
    indicator.showMatchType(MatchType::Ignore);
    EXPECT_EQ(indicator.text(), "");
}

// Steps through ten ticks, a tenth more each.
class TenTicks final : public ProgressJob {
public:
    // Because ticks is pre-incremented, the step that brings it to 10 returns false, so the job
    // ends after exactly ten steps.
    Task<bool> step() override { co_return ++ticks < 10; }
    std::string percentText() const override { return std::to_string(ticks * 10) + "%"; }
    // Whole-number division: 1 to 4 ticks read "0 Found", and 5 to 9 read "1 Found".
    std::string countText() const override { return std::to_string(ticks / 5) + " Found"; }
    int ticks = 0;
};

// A search run under a progress window over its own parent.
class ProgressRun {
public:
    // The window must exist as a child of parent_ by the time startDetached returns, because it is
    // looked up right afterwards. The callback stores true when the job runs out and false when it
    // is cancelled; completed stays empty until then.
    ProgressRun() {
        startDetached(runner_.run(searchProgressLook(), job),
                      [this](bool done) { completed = done; });
        window = parent_.findChild<ProgressWindow*>("SEARCH$PROGRESSWINDOW");
    }
    // Pumps the event loop at most `passes` times and stops early once completion is reported.
    void settleUntilDone(int passes) {
        for (int i = 0; i < passes && !completed; ++i) QCoreApplication::processEvents();
    }

    // Declared before parent_ and runner_, so the job is destroyed after the runner that steps it.
    TenTicks job;
    std::optional<bool> completed;
    ProgressWindow* window = nullptr;

private:
    QWidget parent_;
    // Declared after parent_, so parent_ is already constructed when its address is passed.
    ProgressWindowRunner runner_{&parent_};
};

// One pass gives ten percent and the first texts; twenty passes are more than enough to run all
// ten steps to a completed run.
TEST_F(WindowTest, ProgressWindowStepsAJobOnTicksAndShowsItsTexts) {
    ProgressRun run;
    ASSERT_NE(run.window, nullptr);
    EXPECT_EQ(run.window->findChild<QLabel*>("progressText")->text(),
              "Searching for Matching Records");
    EXPECT_EQ(run.job.ticks, 0);  // nothing runs before the first tick
    QCoreApplication::processEvents();
    EXPECT_EQ(run.job.ticks, 1);
    EXPECT_EQ(run.window->findChild<QLabel*>("percent")->text(), "10%");
    EXPECT_EQ(run.window->findChild<QLabel*>("count")->text(), "0 Found");
    run.settleUntilDone(20);
    ASSERT_TRUE(run.completed);
    EXPECT_TRUE(*run.completed);
    EXPECT_EQ(run.job.ticks, 10);
}

// After two passes (two steps), both the Cancel button and reject stop the job before its next
// step. The run completes with false and ticks stays at 2.
TEST_F(WindowTest, ProgressWindowCancelOrClosingStopsTheJobBetweenTicks) {
    for (bool byButton : {true, false}) {
        ProgressRun run;
        ASSERT_NE(run.window, nullptr);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (byButton) {
            run.window->findChild<QPushButton*>("cancelButton")->click();
        } else {
            run.window->reject();  // as Escape or the title bar would
        }
        run.settleUntilDone(5);
        ASSERT_TRUE(run.completed);
        EXPECT_FALSE(*run.completed);
        EXPECT_EQ(run.job.ticks, 2);
    }
}

// A window built with false in its configuration has no Cancel button, and reject does not mark it
// cancelled.
TEST_F(WindowTest, ProgressWindowOfTagsHasNoCancel) {
    QWidget parent;
    ProgressWindow window(&parent, {"NEWTAG_$PROGRESSWINDOW", "Clearing Tags", false});
    EXPECT_EQ(window.findChild<QPushButton*>("cancelButton"), nullptr);
    TenTicks job;
    window.showProgress(job);
    window.showProgress(job);
    // The second showProgress sees the same texts because the job has not stepped, so only one
    // redraw is counted.
    EXPECT_EQ(window.redraws(), 1);  // unchanged texts are not drawn again
    window.reject();
    EXPECT_FALSE(window.cancelled());
}

}  // namespace
}  // namespace chronoly
