/*
 * Connects the scheduler engine's abstract frame, tray and sound interfaces to Qt widgets and
 * multimedia. FrameServices forwards caption, tip and restore requests to the main window and its
 * TrayDock. SystemTrayPort owns the tray icon and its menu, reports the window's state to the
 * dock, and calls the restore and close callbacks it was given when the user uses the icon. Texts
 * from records and settings pass through displayText before reaching the screen.
 */
#include "app/desktop/frame/desktop_services.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSoundEffect>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QUrl>
#include <QWidget>
#include <string_view>

#include "runtime/xdg_folders.h"

namespace chronoly {

namespace {

// Fills `menu` from a menu text such as "&Restore|-|&Close": items
// separated by '|', "-" a separator, a leading '~' an unavailable item.
QList<QAction*> fillMenu(QMenu& menu, std::string_view text) {
    // For "&Restore|-|&Close" the loop yields "&Restore", "-" and "&Close". The separator gets no
    // action, so the returned list has two entries and index 1 is Close.
    QList<QAction*> actions;
    while (true) {
        // With no bar left, substr(0, npos) takes the rest of the text, so the last item needs no
        // trailing bar.
        const auto bar = text.find('|');
        std::string_view item = text.substr(0, bar);
        if (item == "-") {
            menu.addSeparator();
        } else {
            const bool unavailable = !item.empty() && item.front() == '~';
            if (unavailable) item.remove_prefix(1);
            QAction* action = menu.addAction(displayText(std::string(item)));
            action->setEnabled(!unavailable);
            actions.append(action);
        }
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return actions;
}

}  // namespace

QString displayText(const std::string& text) {
    // A single stateless decode followed by hasError: one invalid sequence anywhere, such as a
    // lone byte 0xE9, sends the whole text to Latin-1, where each byte becomes the code point of
    // the same value.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string shippedData() {
    return shippedDataDirectory(QCoreApplication::applicationDirPath().toStdString()).string();
}

QIcon chronolyIcon() {
    // Drawn once per size from the program's SVG icon (the one the menus
    // show), so that the small tray sizes are rendered, not scaled down.
    QSvgRenderer svg(QStringLiteral(":/chronoly.svg"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128}) {
        // A new QPixmap's contents are undefined, hence the transparent fill. The painter is ended
        // before addPixmap so the pixmap is finished when QIcon takes it.
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        svg.render(&p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

bool FrameServices::isMinimised() const { return window_.isMinimized() || dock_.inTray(); }

void FrameServices::restoreFromTray() { dock_.restoreForTask(); }

void FrameServices::setCaption(const std::string& caption) {
    window_.setWindowTitle(displayText(caption));
}

void FrameServices::setTrayTip(const std::string& tip) { dock_.setTip(tip); }

SystemTrayPort::SystemTrayPort(QWidget& window, std::function<void()> restore,
                               std::function<void()> close)
    : window_(window),
      menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>()) {
    menu_->setObjectName("trayMenu");
    const QList<QAction*> items = fillMenu(*menu_, "&Restore|-|&Close");
    items[0]->setObjectName("trayRestoreAction");
    items[1]->setObjectName("trayCloseAction");
    QObject::connect(items[0], &QAction::triggered, [restore] { restore(); });
    // Queued: the program may end here, and the menu is still on its way
    // out of this very click.
    QObject::connect(
        items[1], &QAction::triggered, menu_.get(), [close] { close(); }, Qt::QueuedConnection);
    icon_->setIcon(chronolyIcon());
    icon_->setContextMenu(menu_.get());
    // Only a single click and a double click restore. Other activations, such as the context click
    // that opens the menu, do nothing here.
    QObject::connect(
        icon_.get(), &QSystemTrayIcon::activated,
        [restore](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                restore();
            }
        });
}

// Hidden first so the icon leaves the tray before the members are destroyed.
SystemTrayPort::~SystemTrayPort() { icon_->hide(); }

// False when there is no tray; otherwise the result is whether show() actually made the icon
// visible.
bool SystemTrayPort::addIcon(const std::string& tip) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    icon_->setToolTip(displayText(tip));
    icon_->show();
    return icon_->isVisible();
}

bool SystemTrayPort::removeIcon() {
    icon_->hide();
    return !icon_->isVisible();
}

void SystemTrayPort::setIconTip(const std::string& tip) { icon_->setToolTip(displayText(tip)); }

std::string SystemTrayPort::caption() const { return window_.windowTitle().toStdString(); }

bool SystemTrayPort::windowMinimised() const { return window_.isMinimized(); }

bool SystemTrayPort::windowVisible() const { return window_.isVisible(); }

void SystemTrayPort::leaveMinimised() {
    // Clears only the minimised flag and keeps any maximised or full-screen flag, so the window
    // returns to its former state.
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
}

void SystemTrayPort::hideWindow() { window_.hide(); }

void SystemTrayPort::showWindowNormal() { window_.showNormal(); }

void SystemTrayPort::bringToFront() {
    window_.raise();
    window_.activateWindow();
}

// Each call makes its own QSoundEffect, parented to owner_, so overlapping alarms play together.
void QtSoundPlayer::play(const std::string& file) {
    const QFileInfo info(displayText(file));
    if (file.empty() || !info.isFile() || !info.isReadable()) return;
    if (QMediaDevices::audioOutputs().isEmpty()) return;
    auto* effect = new QSoundEffect(&owner_);
    // The effect goes once it has played, or at once when it cannot.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        // An effect that cannot load its file reaches Error without ever playing, so
        // playingChanged alone would never delete it.
        if (effect->status() == QSoundEffect::Error) effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    effect->play();
}

int QtSoundPlayer::playing() const {
    // Counts the effects still parented to owner_. One leaves the count only when its deferred
    // deletion runs, not at the moment it stops.
    return static_cast<int>(owner_.findChildren<QSoundEffect*>().size());
}

}  // namespace chronoly
