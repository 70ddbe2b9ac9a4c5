/*
 * Shows the HTML help file in a QTextBrowser inside a top-level window, with two buttons that
 * scroll to fixed anchors and a find box. load() records the file and points the browser's search
 * paths at its folder, so relative images and links resolve. Each show function scrolls or focuses
 * and then raises and activates the window through bringUp.
 */
#include "app/desktop/frame/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <filesystem>

#include "app/desktop/frame/desktop_services.h"

namespace chronoly {

namespace {
// Anchor names looked up in the loaded HTML by the Contents and How to Use Help commands.
constexpr const char* kContentsAnchor = "contents";
constexpr const char* kHowToUseAnchor = "how-to-use-help";
}  // namespace

QString installedHelpFile() {
    return QString::fromStdString((std::filesystem::path(shippedData()) / kHelpFile).string());
}

// Qt::Window makes it a top-level window even when it is given a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("helpWindow");
    setWindowTitle(tr("Chronoly Help"));
    resize(640, 560);

    auto* contents = new QPushButton(tr("&Contents"), this);
    contents->setObjectName("helpContentsButton");
    auto* howTo = new QPushButton(tr("&How to Use Help"), this);
    howTo->setObjectName("helpHowToButton");
    findBox_ = new QLineEdit(this);
    findBox_->setObjectName("helpFindBox");
    findBox_->setPlaceholderText(tr("Search for a word"));
    findBox_->setClearButtonEnabled(true);
    auto* findButton = new QPushButton(tr("&Find"), this);
    findButton->setObjectName("helpFindButton");
    findStatus_ = new QLabel(this);
    findStatus_->setObjectName("helpFindStatus");

    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    // Links the browser cannot follow inside the help are handed to the desktop instead of
    // replacing the page.
    browser_->setOpenExternalLinks(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(howTo);
    bar->addSpacing(12);
    bar->addWidget(findBox_, 1);
    bar->addWidget(findButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(findStatus_);
    layout->addWidget(browser_, 1);

    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(howTo, &QPushButton::clicked, this, &HelpWindow::showHowToUseHelp);
    // The button and Return share one handler, so repeated presses continue from the current
    // selection.
    auto findNext = [this] { find(findBox_->text()); };
    connect(findButton, &QPushButton::clicked, this, findNext);
    connect(findBox_, &QLineEdit::returnPressed, this, findNext);
}

bool HelpWindow::load(const QString& file) {
    QFile in(file);
    // file_ and the search paths change only after the open succeeds. The bytes are decoded as
    // UTF-8 whatever charset the HTML declares.
    if (!in.open(QIODevice::ReadOnly)) return false;
    file_ = file;
    browser_->setSearchPaths({QFileInfo(file).absolutePath()});
    browser_->setHtml(QString::fromUtf8(in.readAll()));
    return true;
}

void HelpWindow::bringUp() {
    showNormal();
    raise();
    activateWindow();
}

void HelpWindow::showContents() {
    // Moving the cursor to the start also resets where the next Find begins, so a search after
    // Contents starts from the top.
    browser_->moveCursor(QTextCursor::Start);
    browser_->scrollToAnchor(kContentsAnchor);
    bringUp();
}

void HelpWindow::showSearch() {
    bringUp();
    findBox_->setFocus();
    findBox_->selectAll();
}

void HelpWindow::showHowToUseHelp() {
    browser_->scrollToAnchor(kHowToUseAnchor);
    bringUp();
}

// One search from the cursor, then one from the start. If both miss, the old cursor and its
// selection are put back so the view does not jump. For example, with the only match above the
// cursor, the first find fails and the second selects it.
bool HelpWindow::find(const QString& text) {
    findStatus_->clear();
    if (text.isEmpty()) return false;
    if (browser_->find(text)) return true;
    const QTextCursor before = browser_->textCursor();
    browser_->moveCursor(QTextCursor::Start);
    if (browser_->find(text)) return true;
    browser_->setTextCursor(before);
    findStatus_->setText(tr("\"%1\" does not occur in the help.").arg(text));
    return false;
}

}  // namespace chronoly
