/*
 * Runs a report from start to end as one coroutine. It opens the report's table, reads the run
 * under a progress window while laying out pages, shows the preview, and prints only when the
 * preview returns Completed. The print helper writes a PDF through a save dialog when no printer
 * is installed, and otherwise goes through the print dialog. The table is released once the work
 * after a successful open is done; a failed open returns at once, possibly asking the store to
 * halt.
 */
#include "app/desktop/reports/report_window.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/desktop/reports/report_preview.h"
#include "app/desktop/reports/report_progress_window.h"
#include "reports/report_pages.h"
#include "reports/report_run.h"

namespace chronoly {

namespace {

QCoro::Task<void> print(const std::vector<QPicture>& pages, QPrinter& printer) {
    // With no printer names available, the pages go to a PDF file instead of the print dialog.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer: the pages go into a PDF file.
        QFileDialog dialog(nullptr, "Print to File", "report.pdf", "PDF files (*.pdf)");
        dialog.setObjectName("printToFileDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("pdf");
        dialog.open();
        const int result = co_await qCoro(&dialog, &QDialog::finished);
        // Nothing is written if the dialog is cancelled or if it returns no file.
        if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            writePdf(pages, dialog.selectedFiles().front());
        }
        co_return;
    }
    QPrintDialog dialog(&printer);
    dialog.setObjectName("printDialog");
    dialog.open();
    const int result = co_await qCoro(&dialog, &QDialog::finished);
    if (result == QDialog::Accepted) {
        // Full-page mode puts the origin at the paper's corner rather than at the printable area's
        // corner.
        printer.setFullPage(true);
        printPages(pages, printer);
    }
}

}  // namespace

QCoro::Task<void> runReport(RecordStore& store, ReportDefinition report, QPrinter& printer,
                            bool retitled) {
    // The table reference is taken here and the table name copied at 622, both before report is
    // moved into the run at 623.
    Table& table = report.table(store);
    const OpenOutcome opened = co_await store.useTable(table);
    if (!opened.opened) {
        if (opened.haltText) store.requestHalt(*opened.haltText);
        co_return;
    }
    const std::string tableName = report.tableName;
    ReportRun run(store, std::move(report));
    // The builder reads the definition now owned by run, not the moved-from parameter.
    PageBuilder builder(run.definition());
    auto* progress = new ReportProgressWindow(run, retitled);
    progress->setPageBuilder(&builder);
    // Delete-on-close is off, so closing the window cannot destroy it while this coroutine still
    // awaits its signal; it is deleted with deleteLater at the end.
    progress->setAttribute(Qt::WA_DeleteOnClose, false);
    progress->show();
    // A failed start is reported with a warning, awaited before reading begins.
    if (!run.start()) co_await store.showWarning(36);
    progress->begin();
    co_await qCoro(progress, &ReportProgressWindow::runEnded);
    if (run.state() == ReportRun::State::Failed) co_await store.showWarning(35, tableName);
    run.finish();
    std::vector<QPicture> pages;
    // Pages are taken only from a completed run, so a cancelled or failed run leaves the vector
    // empty and shows no preview.
    if (run.state() == ReportRun::State::Completed) pages = builder.finish();
    progress->hide();
    if (!pages.empty()) {
        const FormResponse response = co_await runReportPreview(nullptr, pages);
        if (response == FormResponse::Completed) co_await print(pages, printer);
    }
    progress->deleteLater();
    store.releaseTable(table);
}

}  // namespace chronoly
