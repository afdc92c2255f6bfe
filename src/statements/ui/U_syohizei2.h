#pragma once
// The simplified-method dialog: period, rounding (kept between openings) and the print choice;
// its run builds WTBL9 and WTBL9b and prints the chosen list. The dialog stays open after a print.
#include <QDialog>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace pel::statements {

class TaxPeriodEdits;
enum class TaxRounding;

class Tsyohizei2 : public QDialog {
    Q_OBJECT
public:
    explicit Tsyohizei2(QWidget* parent = nullptr);

    TaxPeriodEdits* period = nullptr;
    QGroupBox* RadioGroup1 = nullptr;  // 端数処理: 四捨五入, 切り捨て, 切り上げ
    QButtonGroup* rounding = nullptr;
    QGroupBox* RadioGroup3 = nullptr;  // 選　択: 消費税集計一覧表, 消費税取引明細書
    QButtonGroup* printChoice = nullptr;
    QPushButton* BitBtn1 = nullptr;    // "実　行"
    QPushButton* BtnClose = nullptr;

    TaxRounding chosenRounding() const;

    // Prints the chosen list after a run (0 the summary, 1 the detail list): the preview unless a
    // test puts its own in place (an empty one restores the preview).
    using Printer = std::function<void(QWidget* owner, int choice)>;
    static void setPrinter(Printer p);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void BitBtn1Click();
    bool activated_ = false;
};

}  // namespace pel::statements
