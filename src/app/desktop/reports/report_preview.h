#pragma once
// The print preview (ReportPreview): the pages of a report as thumbnails,
// across by down, or one page zoomed; paging, jumping to a page, changing
// the grid, and "&Print" (the response completed) or "E&xit" (cancelled).
// What is shown follows PreviewState; pages are drawn from their vector
// pictures at the size shown, so they stay sharp at every zoom.
//
// Opened window-modal and awaited: runReportPreview().

#include <QCoroTask>
#include <QDialog>
#include <QPicture>
#include <vector>

#include "reports/preview_state.h"
#include "store/records/form_save.h"

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace chronoly {

class PreviewCanvas;

QCoro::Task<FormResponse> runReportPreview(QWidget* parent, const std::vector<QPicture>& pages);

class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const std::vector<QPicture>& pages, QWidget* parent = nullptr);

    const PreviewState& state() const { return state_; }
    FormResponse response() const { return response_; }
    QAction* action(const char* objectName) const;
    QSpinBox* pageBox() const { return page_; }
    QString statusText(int zone) const;

    void next();
    void previous();
    void showPage(int page);
    void setGrid(int across, int down);
    void setZoom(Zoom zoom);
    // The two small dialogs, window-modal.
    QCoro::Task<> jumpToPage();
    QCoro::Task<> changeDisplay();
    void popUpZoomMenu(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Controls, status bar and pages follow the state.
    void refresh();

    const std::vector<QPicture>& pages_;
    PreviewState state_;
    FormResponse response_ = FormResponse::Cancelled;
    PreviewCanvas* canvas_;
    QScrollArea* scroll_;
    QSpinBox* page_;
    QSpinBox* across_;
    QSpinBox* down_;
    QLabel* status_[3];
    bool refreshing_ = false;
};

}  // namespace chronoly
