#pragma once
// 印刷する伝票番号の範囲: the voucher print of the entry screen (伝票印刷, 単票印刷). The department
// list chooses whose vouchers (the apportionment entry, an input department or a total whose
// members are chosen on selection), the range is dates or voucher numbers, and 実行 lays the lines
// out into WTBL8 and shows the layout's report.
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace pel::core {
class TDM;
namespace print {
class PrintOptions;
}
}  // namespace pel::core

namespace pel::journal {

// The department list and its selection, shared by the voucher print and the journal book:
// "自動按分" first, then every BUMON row by code (position i is code i − 1).
class DepartmentChooser {
public:
    DepartmentChooser(core::TDM& dm, QComboBox* list);
    void fill();
    // Opening: department 0 becomes the apportionment entry; selects the current department.
    void selectCurrent();
    // Runs the selection of the list's position; false when it was refused (the list is back).
    enum Kind { None, Apportion, Input, Total };
    Kind select(int position);
    Kind kind() const { return kind_; }
    // The name of the BUMON row the selection ended on, blanks trimmed.
    QString departmentName() const { return name_; }
    // The member choice of a total department (Theigou, its result not examined); replaceable.
    std::function<void()> chooseMembers;

private:
    core::TDM& dm_;
    QComboBox* list_;
    Kind kind_ = None;
    QString name_;
    int position_ = -1;  // the list's position before the change
};

// The voucher-number range of 伝票番号順 is refused before anything is printed when a number is
// missing or not a voucher number, or when 自 is above 至 (voucherRangeRefusal: empty when the
// range prints).
inline const QString kMsgVoucherRangeEmpty = QStringLiteral("伝票番号の範囲（自・至）を入れてください。");
inline const QString kMsgVoucherRangeReversed = QStringLiteral("伝票番号の範囲の自が至より大きくなっています。");
QString voucherRangeRefusal(const QString& from, const QString& to);

class TInput3Pform : public QDialog {
    Q_OBJECT
public:
    explicit TInput3Pform(core::TDM& dm, QWidget* parent = nullptr);
    ~TInput3Pform() override;

    // Set by the entry screen before showing: 単票印刷 of the voucher on the screen.
    bool TanpyoF = false;
    QString TanpyoNo;

    core::print::PrintOptions* options() const { return options_; }
    QSpinBox* fromYear() const { return spins_[0]; }
    QSpinBox* fromMonth() const { return spins_[1]; }
    QSpinBox* fromDay() const { return spins_[2]; }
    QSpinBox* toYear() const { return spins_[3]; }
    QSpinBox* toMonth() const { return spins_[4]; }
    QSpinBox* toDay() const { return spins_[5]; }
    QLineEdit* fromNo() const { return fromNo_; }
    QLineEdit* toNo() const { return toNo_; }
    QCheckBox* blankUkagai() const { return blankUkagai_; }
    QComboBox* departments() const { return dept_; }
    QPushButton* runButton() const { return run_; }
    QWidget* dateRange() const { return dates_; }
    QWidget* numberRange() const { return numbers_; }
    DepartmentChooser& chooser() { return chooser_; }

    // 実行; false when nothing was printed (a bad date).
    bool run();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void applyVisibility();
    void loadOptions();
    void saveOptions();
    bool writePeriod();

    core::TDM& dm_;
    core::print::PrintOptions* options_ = nullptr;
    QSpinBox* spins_[6] = {};
    QWidget* dates_ = nullptr;
    QWidget* numbers_ = nullptr;
    QLineEdit* fromNo_ = nullptr;
    QLineEdit* toNo_ = nullptr;
    QCheckBox* blankUkagai_ = nullptr;
    QComboBox* dept_ = nullptr;
    QPushButton* run_ = nullptr;
    DepartmentChooser chooser_;
    bool shown_ = false;
};

// Shared by both print screens: the spin boxes' date, or an invalid date after telling the user.
struct DateSpins {
    QSpinBox* year;
    QSpinBox* month;
    QSpinBox* day;
};
QDate spinDate(const DateSpins& s, bool tell);
void setSpinDate(const DateSpins& s, const QDate& d);
QWidget* makeDateSpins(QSpinBox** out, QWidget* parent);
// The help panel 仕訳印刷について (the address is an installation setting).
QLabel* makeHelpPanel(core::TDM& dm, QWidget* parent);

// The entry screen's print commands: 伝票印刷, 単票印刷 (with the voucher number shown),
// 日記帳印刷 and 調　書 (both range entries the voucher number shown). False for any other command.
bool openVoucherPrint(core::TDM& dm, const QString& command, const QString& voucherNo, QWidget* parent);

}  // namespace pel::journal
