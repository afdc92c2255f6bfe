#pragma once
// 伝票の科目コードの付替: account codes of every voucher line replaced through a table of pairs
// typed by the user (Conv$$ of the work folder, made afresh each time the screen opens).
#include <QDialog>

class QTableWidget;

namespace pel::db {
class Database;
}

namespace pel::journal {

class TdenpyoReNo : public QDialog {
    Q_OBJECT
public:
    TdenpyoReNo(db::Database& aaa, db::Database& www, QWidget* parent = nullptr);

    QTableWidget* pairs() const { return grid_; }
    // Sets the pair of a row, adding rows up to it.
    void setPair(int row, const QString& oldCode, const QString& newCode);

    void execute();  // 変換実行

protected:
    void done(int r) override;

private:
    // The typed pairs into Conv$$ (one transaction); false when that failed (shown).
    bool post();

    db::Database& aaa_;
    db::Database& www_;
    QTableWidget* grid_;
};

}  // namespace pel::journal
