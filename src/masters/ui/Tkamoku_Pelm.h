#pragma once
// 活動区分資金科目の設定: ties every fund line (`kamoku2.FlgM`) to a line of the funds statement
// by activity section (`kamoku3`), edits those lines, renumbers their IDs and, on closing, numbers
// the sections and gives every department copy its line's tie. Read-only on a locked folder or
// under a view-only login: nothing is tied, renumbered or written on close.
#include "controls/TypedWork.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QPushButton;

namespace pel::controls {
class TLibGrid;
}

namespace pel::masters {

class Tkamoku_Pelm : public QDialog {
    Q_OBJECT
public:
    Tkamoku_Pelm(db::Database& aaa, const QString& programDir, bool locked, QWidget* parent = nullptr);
    ~Tkamoku_Pelm() override;

    db::Dataset Table1;  // kamoku2
    db::Dataset Table2;  // kamoku3
    controls::TLibGrid* DBGrid1 = nullptr;  // 資金収支科目
    controls::TLibGrid* DBGrid2 = nullptr;  // 活動区分資金収支計算書
    QPushButton* Button1 = nullptr;  // IDのリナンバー
    QPushButton* Button2 = nullptr;  // 連結表印刷
    QPushButton* Panel8 = nullptr;   // 操作説明
    QPushButton* CloseButton = nullptr;

    // Double-click on a kamoku3 line: ties the current fund line when both are detail lines, saves
    // the fund line in every case and moves on to the next one.
    void DBGrid2DblClick();
    void Button1Click();
    void Button2Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void opening();
    void bindGrids();
    bool locked_ = false;
    bool opened_ = false;
    controls::TypedWork typed_{this};  // the grids' typed cells
    db::Database& aaa_;
    QString programDir_;
};

}  // namespace pel::masters
