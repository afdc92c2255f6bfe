#pragma once
// 伝票の読込: appends the vouchers of a period from the journal of another data folder (a copy
// handed to an accounting office and returned), with new numbers.
#include <QDialog>

class QDateEdit;
class QLineEdit;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class Tdenpyo_Load : public QDialog {
    Q_OBJECT
public:
    Tdenpyo_Load(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent = nullptr);

    QLineEdit* folderBox() const { return folder_; }
    QDateEdit* fromDate() const { return from_; }
    QDateEdit* toDate() const { return to_; }

    void browse();   // 参　照
    void execute();  // 実　　行

protected:
    void done(int r) override;

private:
    db::Database& aaa_;
    db::Database& hm_;
    core::SharedState& st_;
    QLineEdit* folder_;
    QDateEdit *from_, *to_;
};

}  // namespace pel::journal
