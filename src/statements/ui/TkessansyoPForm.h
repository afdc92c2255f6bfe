#pragma once
// 決算書印刷: the statement choice, the options kept per statement (Regist 1000 + statement) and
// the single print of the chosen statement into the preview.
#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

class TkessansyoPForm : public QDialog {
    Q_OBJECT
public:
    explicit TkessansyoPForm(QWidget* parent = nullptr);

    pel::core::print::PrintOptions* options() const { return options_; }
    int statement() const;
    // Selects a statement as the user would: the buttons and options that apply, and its row.
    void setStatement(int statement);

    QPushButton* Button1 = nullptr;   // 印　刷　Ａ
    QPushButton* Button1b = nullptr;  // 印　刷　Ａ'
    QPushButton* Button2 = nullptr;   // 印　刷　Ｂ
    QPushButton* Button3 = nullptr;   // 一括印刷
    QPushButton* BtnSave = nullptr;   // 設定条件の保存
    QLabel* FontCaption = nullptr;    // double click: the font dialog

    // The single print "印　刷　Ａ"; false when nothing was shown.
    bool printA();
    // "印　刷　Ａ'" of the activity statement; the options are not kept.
    bool printA2();
    // "印　刷　Ｂ": the accounts with their sub-accounts.
    bool printB();
    // "一括印刷": the four statements, each with its saved options, into one preview numbered
    // continuously from 1; the statement selected before is selected again afterwards.
    bool printBatch();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool print(bool keepOptions, bool headingLayout);
    void selectStatement();
    void chooseFont();
    pel::core::print::PrintOptions* options_ = nullptr;
    QButtonGroup* statements_ = nullptr;
    bool activated_ = false;
};

// Opens the print screen on a statement (the browser's print button).
void openStatementPrint(QWidget* parent, int statement);

}  // namespace pel::statements
