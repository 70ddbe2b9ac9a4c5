/*
 * Shows the key abbreviation file in a window-modal list, with find, find-next and printing.
 * viewScriptKeys creates the window, restores its placement and calls load. load runs reading,
 * which opens the file and hands the reader to a progress dialog. The dialog reads one batch per
 * timer tick into the window's lines_ vector and signals after each batch, and showNewLines
 * appends only the rows the list does not yet have. Every operation goes through run, which allows
 * only one at a time and sets busy_. While busy_ is set, done refuses to close the window.
 */
#include "app/desktop/script/key_list_window.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "app/desktop/frame/desktop_services.h"
#include "app/desktop/widgets/widget_placement.h"
#include "runtime/picture.h"

namespace chronoly {

namespace {

constexpr const char* kKeyListCaption = "List of Key Abbreviations";
// Short enough that the bar moves smoothly, long enough that the other
// windows get their share of the event loop between batches.
constexpr int kTickMilliseconds = 10;
// Limits the search text to 20 characters, and sizes the entry to fit 20 'M's.
constexpr int kFindTextLength = 20;
constexpr int kPrintPointSize = 9;

// The list and the printout both use this font, so the file's columns line up in both.
QFont fixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Where the system names no fixed font, the hint still finds one.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// Not auto-default, so Enter does not press the button merely because it has the focus.
QPushButton* commandButton(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The picture is parsed once, on the first call, and reused for every later value.
QString percentCompleted(int percent) {
    static const Picture kPercent = *Picture::fromToken("@n3");
    return QString::fromStdString(formatNumber(kPercent, percent)) + "% Completed";
}

}  // namespace

// Returns false when the painter cannot begin on the printer. Otherwise it returns the result of
// ending the painter.
bool printKeyLines(QPrinter& printer, const std::vector<std::string>& lines) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    QFont font = fixedPitchFont();
    font.setPointSize(kPrintPointSize);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int pageHeight = painter.viewport().height();
    int baseline = metrics.ascent();
    for (const std::string& line : lines) {
        // A new page starts when this line's descent would fall below the viewport. For example,
        // with ascent 10, descent 3, spacing 14 and page height 100, the line at baseline 94 still
        // fits (97 ≤ 100). The next line, at 108, starts a new page at baseline 10.
        if (baseline + metrics.descent() > pageHeight) {
            printer.newPage();
            baseline = metrics.ascent();
        }
        painter.drawText(0, baseline, displayText(line));
        baseline += metrics.lineSpacing();
    }
    return painter.end();
}

// The timer starts right here, so batches are read whenever the event loop runs. No call other
// than construction is needed to begin.
KeyFileProgress::KeyFileProgress(QWidget* parent, RecordStore& store, KeyFileReader& reader,
                                 std::vector<std::string>& lines)
    : QDialog(parent), store_(store), reader_(reader), lines_(lines) {
    setObjectName("keyFileProgress");
    setWindowTitle("Reading File");

    auto* heading = new QLabel(kKeyListCaption, this);
    heading->setObjectName("progressHeading");
    heading->setAlignment(Qt::AlignCenter);
    percentText_ = new QLabel("0% Completed", this);
    percentText_->setObjectName("progressText");
    percentText_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progressBar");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    auto* cancel = commandButton("Cancel", "cancelButton", this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(percentText_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(280);

    connect(cancel, &QPushButton::clicked, this, &KeyFileProgress::reject);
    timer_ = new QTimer(this);
    timer_->setInterval(kTickMilliseconds);
    connect(timer_, &QTimer::timeout, this, &KeyFileProgress::tick);
    timer_->start();
}

// Does nothing while the stop question is open or after the end of the file. Otherwise it reads
// one batch and signals the window. It redraws the text and bar only when the percentage changes,
// and accepts the dialog at the end of the file.
void KeyFileProgress::tick() {
    if (asking_ || reader_.atEnd()) return;
    reader_.readBatch(lines_);
    emit linesRead();
    const int percent = reader_.percent();
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        percentText_->setText(percentCompleted(percent));
        bar_->setValue(percent);
    }
    if (reader_.atEnd()) accept();
}

// Cancel, the close box and Escape all land here. Instead of closing, the dialog asks in a
// detached task.
void KeyFileProgress::reject() {
    if (asking_) return;
    startDetached(askToStop());
}

// The timer stops so that no batch is read while the question is open. The QPointer detects
// whether the dialog was destroyed during the await.
Task<void> KeyFileProgress::askToStop() {
    const QPointer<KeyFileProgress> self(this);
    asking_ = true;
    timer_->stop();
    const int answer = co_await store_.showWarning(27, kKeyFileName);
    if (!self) co_return;
    // Cleared before QDialog::reject, because done ignores every close while asking_ is set. OK
    // closes the dialog as rejected; any other answer resumes reading.
    asking_ = false;
    if (answer == button::kOk) {
        QDialog::reject();
    } else {
        timer_->start();
    }
}

// Stopping the timer here means that no tick reaches the reader after the dialog closes, whether
// it was accepted or rejected.
void KeyFileProgress::done(int result) {
    // The stop question answers first.
    if (asking_) return;
    timer_->stop();
    QDialog::done(result);
}

// Every field starts from `last`, so a new search repeats the previous one unless the user edits
// it.
FindTextDialog::FindTextDialog(QWidget* parent, const TextSearch& last) : QDialog(parent) {
    setObjectName("findDialog");
    setWindowTitle("Searching Text...");

    text_ = new QLineEdit(QString::fromStdString(last.text), this);
    text_->setObjectName("findWhat");
    text_->setMaxLength(kFindTextLength);
    text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QString(kFindTextLength, 'M')));
    auto* label = new QLabel("Find What:", this);
    label->setBuddy(text_);
    wholeWord_ = new QCheckBox("Match &Whole Word Only", this);
    wholeWord_->setObjectName("wholeWord");
    wholeWord_->setChecked(last.wholeWord);
    matchCase_ = new QCheckBox("Match &Case", this);
    matchCase_->setObjectName("matchCase");
    matchCase_->setChecked(last.matchCase);
    auto* direction = new QGroupBox("Direction", this);
    up_ = new QRadioButton("Up", direction);
    up_->setObjectName("up");
    down_ = new QRadioButton("Down", direction);
    down_->setObjectName("down");
    (last.direction == SearchDirection::Up ? up_ : down_)->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    auto* find = new QPushButton("Find", this);
    find->setObjectName("findButton");
    find->setDefault(true);
    auto* cancel = commandButton("Cancel", "cancelButton", this);

    auto* what = new QHBoxLayout;
    what->addWidget(label);
    what->addWidget(text_);
    auto* options = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(wholeWord_);
    boxes->addWidget(matchCase_);
    options->addLayout(boxes);
    options->addWidget(direction);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* fields = new QVBoxLayout;
    fields->addLayout(what);
    fields->addLayout(options);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A blank text would be found nowhere, and every edge would ask to go
    // round again.
    auto followText = [this, find] { find->setEnabled(!text_->text().trimmed().isEmpty()); };
    // Applied once now, so that a blank carried-over text starts with Find disabled.
    followText();
    connect(text_, &QLineEdit::textChanged, this, followText);
    connect(find, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The text is returned as typed. It is trimmed only to decide whether Find is enabled.
TextSearch FindTextDialog::search() const {
    TextSearch search;
    search.text = text_->text().toStdString();
    search.wholeWord = wholeWord_->isChecked();
    search.matchCase = matchCase_->isChecked();
    search.direction = up_->isChecked() ? SearchDirection::Up : SearchDirection::Down;
    return search;
}

// The list and its buttons start disabled and are enabled only once the file opens with content.
KeyListWindow::KeyListWindow(QWidget* parent, RecordStore& store, std::string file,
                             QPrinter* printer)
    : QDialog(parent), store_(store), file_(std::move(file)), printer_(printer) {
    setObjectName("keyListWindow");
    setWindowTitle(kKeyListCaption);

    list_ = new QListWidget(this);
    list_->setObjectName("keyList");
    list_->setFont(fixedPitchFont());
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    const QFontMetrics metrics(list_->font());
    // At least 76 'M's wide and 20 lines tall in the list's fixed-pitch font.
    list_->setMinimumSize(metrics.horizontalAdvance(QString(76, 'M')), metrics.lineSpacing() * 20);

    findButton_ = commandButton("&Find...", "findButton", this);
    findNextButton_ = commandButton("Find Next", "findNextButton", this);
    printButton_ = commandButton("&Print", "printButton", this);
    auto* close = commandButton("&Close", "closeButton", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(findButton_);
    buttons->addWidget(findNextButton_);
    buttons->addWidget(printButton_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    enableList(false);

    // Each button's work goes through run, so a click while another operation is under way is
    // dropped.
    connect(findButton_, &QPushButton::clicked, this, [this] { run(findText()); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { run(findNext()); });
    connect(printButton_, &QPushButton::clicked, this, [this] { run(print()); });
    // Accept leads to done, which refuses to close while an operation is running.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

KeyListWindow::~KeyListWindow() = default;

void KeyListWindow::load() { run(reading()); }

// Drops the request when busy. The completion callback clears busy_ only if the window still
// exists, which the QPointer checks.
void KeyListWindow::run(Task<void> operation) {
    if (busy_) return;
    busy_ = true;
    const QPointer<KeyListWindow> self(this);
    startDetached(std::move(operation), [self] {
        if (self) self->busy_ = false;
    });
}

// Find Next also needs an earlier search to repeat.
void KeyListWindow::enableList(bool enabled) {
    list_->setEnabled(enabled);
    findButton_->setEnabled(enabled);
    findNextButton_->setEnabled(enabled && lastSearch_.has_value());
    printButton_->setEnabled(enabled);
}

// Appends only the lines past the list's row count. For example, with 64 rows and 96 lines, rows
// 64 to 95 are added. reading clears both together, which keeps the rows and lines_ in step.
void KeyListWindow::showNewLines() {
    QStringList added;
    for (std::size_t row = static_cast<std::size_t>(list_->count()); row < lines_.size(); ++row) {
        added.append(displayText(lines_[row]));
    }
    list_->addItems(added);
}

// An unreadable file sets the store's error from the opening status before warning 26. An empty
// file gives warning 28. In both cases the list stays disabled and the window stays open.
Task<void> KeyListWindow::reading() {
    lines_.clear();
    list_->clear();
    KeyFileOpening opening = openKeyFile(file_);
    if (opening.outcome == KeyFileOpening::Outcome::CannotOpen) {
        enableList(false);
        store_.setError(opening.status);
        co_await store_.showWarning(26, kKeyFileName);
        co_return;
    }
    if (opening.outcome == KeyFileOpening::Outcome::Empty) {
        enableList(false);
        co_await store_.showWarning(28, kKeyFileName);
        co_return;
    }
    enableList(true);
    // `opening` is a local of this coroutine, so it holds the reader across the await below.
    auto* progress = new KeyFileProgress(this, store_, *opening.reader, lines_);
    connect(progress, &KeyFileProgress::linesRead, this, &KeyListWindow::showNewLines);
    // Opened window-modal, so the list window stays responsive to painting while the batches
    // arrive.
    progress->open();
    co_await qCoro(progress, &QDialog::finished);
    // Later, not now: the progress window may be finishing from inside its
    // own timer or button.
    progress->deleteLater();
    // Adds any lines not yet in the list. When every batch has already been shown, this adds
    // nothing.
    showNewLines();
}

// The dialog's result and search are read before deleteLater. Cancel leaves lastSearch_ unchanged.
// Find stores the search and runs findNext inside the same run, so busy_ covers both steps.
Task<void> KeyListWindow::findText() {
    const TextSearch last = lastSearch_.value_or(TextSearch{});
    auto* dialog = new FindTextDialog(this, last);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    const bool accepted = dialog->result() == QDialog::Accepted;
    const TextSearch search = dialog->search();
    dialog->deleteLater();
    if (!accepted) co_return;
    lastSearch_ = search;
    // Enabled only while the list itself is enabled, which matches enableList.
    findNextButton_->setEnabled(list_->isEnabled());
    co_await findNext();
}

// The search starts from the current row, or from no row when nothing is selected. When nothing
// matches, warning 29 names the direction. Yes resets `from` and searches again from the list's
// edge; any other answer stops. A text that matches nothing asks again on each pass.
Task<void> KeyListWindow::findNext() {
    if (!lastSearch_) co_return;
    const TextSearch search = *lastSearch_;
    std::optional<std::size_t> from;
    if (list_->currentRow() >= 0) from = static_cast<std::size_t>(list_->currentRow());
    for (;;) {
        const std::optional<std::size_t> row = findRow(lines_, search, from);
        if (row) {
            list_->setCurrentRow(static_cast<int>(*row));
            list_->scrollToItem(list_->currentItem());
            co_return;
        }
        const std::string_view direction = directionWord(search.direction);
        const int answer = co_await store_.showWarning(29, direction);
        if (answer != button::kYes) co_return;
        from.reset();
    }
}

// When no printer is given, one is created on the first print and kept, so its settings carry over
// to later prints from this window.
Task<void> KeyListWindow::print() {
    if (!printer_ && !ownPrinter_) ownPrinter_ = std::make_unique<QPrinter>();
    QPrinter& printer = printer_ ? *printer_ : *ownPrinter_;
    auto* dialog = new QPrintDialog(&printer, this);
    dialog->setObjectName("printDialog");
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    const bool accepted = dialog->result() == QDialog::Accepted;
    dialog->deleteLater();
    // A printer that cannot start has told the user through its own dialog;
    // this window reports nothing more.
    if (accepted) printKeyLines(printer, lines_);
}

// Placement is saved only when the close actually goes ahead.
void KeyListWindow::done(int result) {
    // Whatever is under way (reading, a question, a dialog) ends first.
    if (busy_) return;
    savePlacement(*this, kKeyListSection);
    QDialog::done(result);
}

QCoro::Task<void> viewScriptKeys(QWidget* parent, RecordStore& store, QPrinter* printer,
                                 std::string dataDirectory) {
    const std::string file = keyFileToRead(dataDirectory);
    auto* window = new KeyListWindow(parent, store, file, printer);
    window->open();
    // Restored after open, and load follows, so the progress dialog opens over the window at its
    // saved place.
    restorePlacement(*window, kKeyListSection);
    window->load();
    co_await qCoro(window, &QDialog::finished);
    // Later, not now: the window may be finishing from inside one of its
    // own buttons' signals.
    window->deleteLater();
}

}  // namespace chronoly
