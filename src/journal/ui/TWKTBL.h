#pragma once
// The learning-list pickers of voucher entry: TWKTBL0 lists the debit accounts most recently used,
// TWKTBL1 the credit accounts used with the caller's debit account (CurLcode). Enter takes the
// highlighted account; digits typed into the list and then Enter open the account picker on the
// nearest code instead; 科目一覧 opens it near the highlighted code. The result goes to CurLcode
// and CurLkamoku (debit) or CurRcode and CurRkamoku (credit); Esc, Cancel and an account picker
// closed without a choice leave both empty.
#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class QPushButton;
class QTableWidget;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class TLearnListPicker : public QDialog {
    Q_OBJECT
public:
    enum class Side { Debit, Credit };

    QTableWidget* list() const { return list_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* kamokuButton() const { return kamoku_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString typedDigits() const { return digits_; }

    // The account picker, positioned on the nearest code to `near`; the chosen code and name, or
    // nullopt when it was closed without a choice. Replaceable (the default shows Tkamoku_SEL on
    // the data folder).
    using AccountChooser = std::function<std::optional<std::pair<QString, QString>>(const QString& near)>;
    void setAccountChooser(AccountChooser chooser) { chooser_ = std::move(chooser); }

    void FormShow();      // reads the list again, empties the typed digits
    void ListEnter();     // Enter in the list
    void BtnDeleteClick();  // 不要科目の削除
    void BtnKamokuClick();  // 科目一覧
    void BtnCancelClick();

protected:
    TLearnListPicker(Side side, db::Database& www, db::Database& aaa, core::SharedState& state, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    void reload();
    void take(const QString& code, const QString& name);
    void fromChooser(const QString& near);
    QString currentCode() const;
    Side side_;
    db::Database& www_;
    db::Database& aaa_;
    core::SharedState& state_;
    QTableWidget* list_;
    QPushButton* delete_;
    QPushButton* kamoku_;
    QPushButton* cancel_;
    QString digits_;
    AccountChooser chooser_;
};

class TWKTBL0 : public TLearnListPicker {
    Q_OBJECT
public:
    TWKTBL0(db::Database& www, db::Database& aaa, core::SharedState& state, QWidget* parent = nullptr)
        : TLearnListPicker(Side::Debit, www, aaa, state, parent) {}
};

class TWKTBL1 : public TLearnListPicker {
    Q_OBJECT
public:
    TWKTBL1(db::Database& www, db::Database& aaa, core::SharedState& state, QWidget* parent = nullptr)
        : TLearnListPicker(Side::Credit, www, aaa, state, parent) {}
};

}  // namespace pel::journal
