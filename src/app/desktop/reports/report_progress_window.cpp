/*
 * Drives a ReportRun from a zero-interval timer while showing its progress, and reports when the
 * run ends. begin() starts the timer. Each tick() advances the run, passes any newly read detail
 * bands to the optional PageBuilder, updates the bar and percent line when the percentage changed,
 * and calls end() once the run leaves Reading. Cancel, Escape and closing the window reject the
 * dialog; while still reading, that cancels the run and ends it too. end() stops the timer and
 * emits runEnded, the signal runReport awaits. The run is held by reference and must outlive the
 * window.
 */
#include "app/desktop/reports/report_progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace chronoly {

ReportProgressWindow::ReportProgressWindow(ReportRun& run, bool retitled, QWidget* parent)
    : QDialog(parent), run_(run) {
    setObjectName("PROGRESSWINDOW");
    setWindowTitle("Progress...");
    auto* layout = new QVBoxLayout(this);
    // Not retitled, the text sits in a label in the window; retitled, it replaces the caption when
    // begin() is called.
    if (!retitled) {
        auto* what = new QLabel("Generating Report", this);
        what->setObjectName("progressText");
        layout->addWidget(what);
    }
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progressBar");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    // The line starts with the run's text from before any reading.
    percent_ = new QLabel(QString::fromStdString(run.percentText()), this);
    percent_->setObjectName("percentText");
    percent_->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelButton");
    layout->addWidget(bar_);
    layout->addWidget(percent_);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    setFixedWidth(260);

    timer_ = new QTimer(this);
    // A zero interval fires whenever the event loop is idle, so the window keeps repainting and
    // reacting to Cancel between batches.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &ReportProgressWindow::tick);
    // "Cancel", Escape and closing the window all end the run.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] {
        // Only while reading: once the run has ended, closing the window neither cancels anything
        // nor emits runEnded a second time.
        if (run_.state() != ReportRun::State::Reading) return;
        run_.cancel();
        end();
    });
    retitled_ = retitled;
}

void ReportProgressWindow::begin() {
    if (retitled_) setWindowTitle("Generating Report");
    timer_->start();
}

void ReportProgressWindow::tick() {
    // Timer events that arrive after the run has left Reading do nothing.
    if (run_.state() != ReportRun::State::Reading) return;
    run_.tick();
    if (builder_) {
        // laidOut_ counts the details already handed over, so each tick adds only the new ones.
        // For example, with 25 details after one tick and 50 after the next, the second tick adds
        // entries 25 to 49.
        for (; laidOut_ < run_.details().size(); ++laidOut_)
            builder_->add(run_.details()[laidOut_]);
    }
    if (run_.percentChanged()) {
        percent_->setText(QString::fromStdString(run_.percentText()));
        bar_->setValue(run_.percent());
        ++rewrites_;
    }
    // Checked after the tick, so the tick that finishes, fails or cancels the run is the one that
    // ends it.
    if (run_.state() != ReportRun::State::Reading) end();
}

void ReportProgressWindow::end() {
    timer_->stop();
    emit runEnded();
}

}  // namespace chronoly
