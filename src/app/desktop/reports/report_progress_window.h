#pragma once
// The progress window of a report run ("Progress...", then "Generating
// Report"): a timer reads the report's records 25 per tick, the bar and the
// "N% Completed" line follow the percentage (the line is rewritten only when
// the number changes), and "Cancel" ends the run.

#include <QDialog>
#include <memory>

#include "reports/report_pages.h"
#include "reports/report_run.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace chronoly {

class ReportProgressWindow final : public QDialog {
    Q_OBJECT
public:
    // `retitled`: the caption becomes "Generating Report" once the run
    // starts; otherwise that text is shown in the window.
    ReportProgressWindow(ReportRun& run, bool retitled, QWidget* parent = nullptr);

    QLabel* percentLine() const { return percent_; }
    // Times the line was rewritten (for tests of "only when it changes").
    int rewrites() const { return rewrites_; }
    // Each tick's bands are laid out on pages in that tick, when there is
    // a builder to take them.
    void setPageBuilder(PageBuilder* builder) { builder_ = builder; }
    // Starts reading on the next ticks; runEnded() comes when the run ends.
    void begin();
    // One timer event's reading.
    void tick();

signals:
    void runEnded();

private:
    void end();

    ReportRun& run_;
    QLabel* percent_;
    QProgressBar* bar_;
    QTimer* timer_;
    PageBuilder* builder_ = nullptr;
    std::size_t laidOut_ = 0;
    int rewrites_ = 0;
    bool retitled_ = false;
};

}  // namespace chronoly
