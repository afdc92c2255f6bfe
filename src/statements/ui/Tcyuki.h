#pragma once
// The notes editor (a heading and a text area, no logic of its own) and the notes menu of the
// statements: the free document and the three plain texts printed under the statements.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pel::statements {

class Tcyuki : public QDialog {
    Q_OBJECT
public:
    explicit Tcyuki(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;  // the heading, set by the caller
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnClose = nullptr;
};

// The editor protocol every notes text follows: the data-folder file, else the starting text, else
// empty; the editor shown modally; the text written to the data-folder file when it closes (also
// unchanged). A file that cannot be written is named in an error box; false then.
bool editNotesText(QWidget* parent, const QString& heading, const QString& dataFile,
                   const QString& startingFile = {});

class Tcyuki2 : public QDialog {
    Q_OBJECT
public:
    explicit Tcyuki2(QWidget* parent = nullptr);
    QPushButton* Button1 = nullptr;  // 決算書注記
    QPushButton* Button2 = nullptr;  // BS添付注記
    QPushButton* Button3 = nullptr;  // PL添付注記
    QPushButton* Button4 = nullptr;  // CF添付注記
    QPushButton* BtnClose = nullptr;

private:
    void documentClick();
    void textClick(int statement);
};

}  // namespace pel::statements
