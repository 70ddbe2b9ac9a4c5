#pragma once
// ViewScriptKeys: the list of key abbreviations, KEYCODES.TXT, shown line
// by line in a fixed-pitch font so that its columns line up, with a text
// search and printing. The step form opens it window-modal and awaits it:
//
//   co_await viewScriptKeys(this, store);
//
// The file is read anew each time the window opens, in batches driven by
// the progress window's timer, so that reading never blocks the program's
// other windows. Its problems are reported with the store's standard file
// warnings, naming the file; the window then stays open with its list
// disabled.

#include <QCoroTask>
#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/frame/desktop_services.h"
#include "runtime/task.h"
#include "script/key_list.h"
#include "store/records/record_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace chronoly {

inline constexpr const char* kKeyListSection = "ViewScriptKeys";

// Prints on `printer` when given (so that the frame's print setup applies),
// else on a printer of the window's own. Reads KEYCODES.TXT of the current
// directory, else the one shipped in `dataDirectory` (empty: none).
// REQUIRES: `store`, and `printer` when given, outlive the call.
QCoro::Task<void> viewScriptKeys(QWidget* parent, RecordStore& store, QPrinter* printer = nullptr,
                                 std::string dataDirectory = shippedData());

// Every line, one per row in the fixed-pitch font, as many pages as it takes.
// False when the printer cannot be started.
bool printKeyLines(QPrinter& printer, const std::vector<std::string>& lines);

// "Reading File": reads one batch per timer tick and closes itself at the
// end of the file (accepted) or when the user confirms stopping (rejected).
class KeyFileProgress final : public QDialog {
    Q_OBJECT
public:
    // Each batch appends to `lines`. REQUIRES: all of them outlive the window.
    KeyFileProgress(QWidget* parent, RecordStore& store, KeyFileReader& reader,
                    std::vector<std::string>& lines);

    // One timer tick: one batch.
    void tick();

public slots:
    // "Cancel" and the close box ask first.
    void reject() override;
    void done(int result) override;

signals:
    // Lines were appended.
    void linesRead();

private:
    Task<void> askToStop();

    RecordStore& store_;
    KeyFileReader& reader_;
    std::vector<std::string>& lines_;
    QLabel* percentText_;
    QProgressBar* bar_;
    QTimer* timer_;
    int shownPercent_ = 0;
    bool asking_ = false;
};

// "Searching Text...": what to find and how; accepted by "Find".
class FindTextDialog final : public QDialog {
    Q_OBJECT
public:
    FindTextDialog(QWidget* parent, const TextSearch& last);
    TextSearch search() const;

private:
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
};

class KeyListWindow final : public QDialog {
    Q_OBJECT
public:
    // Reads `file`; its problems are reported as KEYCODES.TXT.
    KeyListWindow(QWidget* parent, RecordStore& store, std::string file, QPrinter* printer);
    ~KeyListWindow() override;

    // Empties the list and reads the file into it.
    void load();

    const std::vector<std::string>& lines() const { return lines_; }
    QListWidget& list() { return *list_; }
    // A load, search, print or question of this window is under way.
    bool busy() const { return busy_; }

public slots:
    void done(int result) override;

private:
    // One operation at a time; the window does not close meanwhile.
    void run(Task<void> operation);
    Task<void> reading();
    Task<void> findText();
    Task<void> findNext();
    Task<void> print();
    void showNewLines();
    void enableList(bool enabled);

    RecordStore& store_;
    const std::string file_;
    QPrinter* printer_;
    std::unique_ptr<QPrinter> ownPrinter_;
    std::vector<std::string> lines_;
    std::optional<TextSearch> lastSearch_;
    QListWidget* list_;
    QPushButton* findButton_;
    QPushButton* findNextButton_;
    QPushButton* printButton_;
    bool busy_ = false;
};

}  // namespace chronoly
