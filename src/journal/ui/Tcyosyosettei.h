#pragma once
// 調書作成: the receipt and payment slips of a range of voucher numbers (the entry screen's
// 調　書). The texts the forms print are kept in Regist row 101 of the program folder and Regist2
// row 101 of the year.
#include <QDialog>
#include <QVariantMap>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace pel::core {
class TDM;
}

namespace pel::journal {

inline constexpr int kRegCyosyo = 101;
inline const QString kMsgSlipRange = QStringLiteral("伝票番号を入れて下さい。");

class Tcyosyosettei : public QDialog {
    Q_OBJECT
public:
    explicit Tcyosyosettei(core::TDM& dm, QWidget* parent = nullptr);
    ~Tcyosyosettei() override;

    QLineEdit* fromNo() const { return fromNo_; }
    QLineEdit* toNo() const { return toNo_; }
    QLineEdit* meishou() const { return meishou_; }
    QLineEdit* yakushoku(int i) const { return yaku_[i]; }  // 0 … 7
    QCheckBox* diagonals() const { return diagonals_; }
    QButtonGroup* format() const { return format_; }
    QButtonGroup* tekiyouA() const { return tekiA_; }
    QButtonGroup* tekiyouB() const { return tekiB_; }
    QButtonGroup* namesChoice() const { return namesChoice_; }
    QCheckBox* noReceipt() const { return noReceipt_; }
    QLineEdit* receiptText() const { return receiptText_; }
    QCheckBox* noNameSeal() const { return noNameSeal_; }
    QPlainTextEdit* bikou() const { return bikou_; }
    QDateEdit* kihyoubi() const { return kihyoubi_; }
    QLineEdit* nendo() const { return nendo_; }
    QLineEdit* method() const { return method_; }
    QLineEdit* kaikei() const { return kaikei_; }
    QLineEdit* code(int i) const { return codes_[i]; }   // 0, 1
    QLineEdit* name(int i) const { return names_[i]; }   // 0 … 5
    QWidget* firstPanel() const { return panel1_; }
    QWidget* codePanel() const { return codePanel_; }
    QWidget* namesPanel() const { return namesPanel_; }
    QWidget* tekiyouAPanel() const { return tekiAPanel_; }
    QWidget* tekiyouBPanel() const { return tekiBPanel_; }
    QWidget* bikouPanel() const { return bikouPanel_; }
    QPushButton* printButton() const { return print_; }

    // 調書印刷; false when nothing was printed.
    bool printSlips();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyVisibility();
    void load();
    void save();
    // The options as the screen shows them: those kept in the program settings, those of the year.
    QVariantMap programValues() const;
    QVariantMap yearValues() const;

    core::TDM& dm_;
    QLineEdit* fromNo_ = nullptr;
    QLineEdit* toNo_ = nullptr;
    QLineEdit* meishou_ = nullptr;
    QLineEdit* yaku_[8] = {};
    QCheckBox* diagonals_ = nullptr;
    QButtonGroup* format_ = nullptr;
    QButtonGroup* tekiA_ = nullptr;
    QButtonGroup* tekiB_ = nullptr;
    QButtonGroup* namesChoice_ = nullptr;
    QCheckBox* noReceipt_ = nullptr;
    QLineEdit* receiptText_ = nullptr;
    QCheckBox* noNameSeal_ = nullptr;
    QPlainTextEdit* bikou_ = nullptr;
    QDateEdit* kihyoubi_ = nullptr;
    QLineEdit* nendo_ = nullptr;
    QLineEdit* method_ = nullptr;
    QLineEdit* kaikei_ = nullptr;
    QLineEdit* codes_[2] = {};
    QLineEdit* names_[6] = {};
    QWidget* panel1_ = nullptr;
    QWidget* codePanel_ = nullptr;
    QWidget* namesPanel_ = nullptr;
    QWidget* tekiAPanel_ = nullptr;
    QWidget* tekiBPanel_ = nullptr;
    QWidget* bikouPanel_ = nullptr;
    QPushButton* print_ = nullptr;
    bool activated_ = false;
    // The options as shown when the screen opened (or as last written): what save() compares with.
    QVariantMap shownProgram_, shownYear_;
};

}  // namespace pel::journal
