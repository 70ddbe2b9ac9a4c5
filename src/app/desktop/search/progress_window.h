#pragma once
// The progress window of a long tag or search run, and the runner that
// steps the run on its ticks: one step per pass of the event loop, so the
// window repaints and its Cancel button answers between steps. The
// percentage and the count are redrawn only when their texts change.

#include <QDialog>

#include "search/progress.h"

class QLabel;

namespace chronoly {

class ProgressWindow final : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(QWidget* parent, const ProgressLook& look);

    void showProgress(const ProgressJob& job);
    bool cancelled() const { return cancelled_; }
    // Closing the window (Escape, the title bar) is its Cancel; a window
    // without Cancel stays until its run ends.
    void reject() override;
    // How often the texts were redrawn, for the tests.
    int redraws() const { return redraws_; }

private:
    QLabel* percent_;
    QLabel* count_;
    bool cancellable_;
    bool cancelled_ = false;
    int redraws_ = 0;
};

// Runs jobs under a ProgressWindow over `parent`.
class ProgressWindowRunner final : public ProgressRunner {
public:
    explicit ProgressWindowRunner(QWidget* parent) : parent_(parent) {}
    Task<bool> run(ProgressLook look, ProgressJob& job) override;

private:
    QWidget* parent_;
};

}  // namespace chronoly
