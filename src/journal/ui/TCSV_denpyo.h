#pragma once
// CSV伝票入力: one customer's own CSV layout read into the vouchers of a chosen department.
#include <QDialog>

class QComboBox;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class TCSV_denpyo : public QDialog {
    Q_OBJECT
public:
    TCSV_denpyo(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent = nullptr);

    QComboBox* departments() const { return list_; }
    void execute();  // 実　　行

private:
    db::Database& aaa_;
    core::SharedState& st_;
    QComboBox* list_;
};

}  // namespace pel::journal
