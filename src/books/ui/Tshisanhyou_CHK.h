#pragma once
// 損益科目と資金科目のチェック一覧: the activity accounts beside their fund lines, rebuilt each
// time it opens; "差が０円は表示しない" leaves out the rows that agree.
#include <QDialog>

class QCheckBox;
class QTableWidget;

namespace pel::db {
class Database;
}

namespace pel::books {

class Tshisanhyou_CHK : public QDialog {
    Q_OBJECT
public:
    // Builds the check list on the work folder; codes it could not check are named once.
    explicit Tshisanhyou_CHK(pel::db::Database& www, QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;  // 差が０円は表示しない
    QTableWidget* grid() const { return grid_; }

private:
    void fill();
    pel::db::Database& www_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace pel::books
