#pragma once
// The help viewer: the help file RX40.HLP (HTML written for Chronoly)
// with its contents page, a search box that finds text in it, and the page
// on how to use help.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace chronoly {

inline constexpr const char* kHelpFile = "RX40.HLP";

// The help file shipped with the program (share/chronoly beside its bin).
QString installedHelpFile();

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the help file; false when it cannot be read (the window then
    // stays as it was).
    bool load(const QString& file);
    const QString& file() const { return file_; }

    void showContents();
    // Shows the window with the search box ready for a word.
    void showSearch();
    void showHowToUseHelp();

    // Selects the next place after the cursor where `text` occurs, going
    // round to the top; false when it occurs nowhere.
    bool find(const QString& text);

    QTextBrowser& browser() { return *browser_; }

private:
    void bringUp();

    QString file_;
    QTextBrowser* browser_;
    QLineEdit* findBox_;
    QLabel* findStatus_;
};

}  // namespace chronoly
