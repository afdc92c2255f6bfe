#pragma once
// ソルダのインポート: step 1 links the sibling product's accounts and fund-statement lines to this
// chart, step 2 imports the marked sibling departments into the current department. The work is
// migration/transfer/SiblingImport; this screen shows the tables and wires the buttons.
#include "controls/TypedWork.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::migration {

class TLinkD : public QDialog {
    Q_OBJECT
public:
    TLinkD(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;           // the folder of the six files
    QLineEdit* Edit2 = nullptr;           // the department imported into
    QTabWidget* PageControl1 = nullptr;
    QTableWidget* LibXGrid2 = nullptr;    // LinkD
    QTableWidget* LibXGrid1 = nullptr;    // kamoku
    QTableWidget* LibXGrid3 = nullptr;    // LinkCFD
    QTableWidget* LibXGrid4 = nullptr;    // kamoku2
    QTableWidget* DBGrid1 = nullptr;      // SDbumon
    QPushButton* button(const QString& caption) const;

    void Button1Click();  // 参　照
    void Button3Click();  // 社福データ読込
    void Button4Click();  // 資金収支科目テーブル作成・更新
    void Button5Click();  // 資金収支自動連結
    void Button6Click();  // インポートの実行
    void LibXGrid1DblClick(int row);
    void LibXGrid4DblClick(int row);

    // Escape, 閉じる and the window's close: a typed 選択 or link still open in its cell is
    // written, dropped or kept as the clerk answers.
    void reject() override;

protected:
    void done(int r) override;

private:
    void refresh();
    bool writable() const;
    void linkEdited(QTableWidget* t, int row, int column);

    db::Database& aaa_;
    db::Database& www_;
    db::Database& hm_;
    core::SharedState& st_;
    bool filling_ = false;
    controls::TypedWork typed_{this};  // a cell of the three tables typed in, still open
};

}  // namespace pel::migration
