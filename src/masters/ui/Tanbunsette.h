#pragma once
// The apportionment ratio screen (main-menu command 按分比設定): per account of the activity
// sections, the per-mille share of every input department, with 合計 kept at 1000 or 0. The table
// work is in masters/bumon/Ratios.h.
#include "controls/TypedWork.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace pel::controls {
class TLibGrid;
}

namespace pel::masters {

class Tanbunsette : public QDialog {
    Q_OBJECT
public:
    Tanbunsette(db::Database& aaa, const QString& DataPathName, const QString& programDir, bool locked,
                QWidget* parent = nullptr);
    ~Tanbunsette() override;

    db::Dataset Table1;  // anbunwari
    controls::TLibGrid* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // 再計算
    QPushButton* Button2 = nullptr;  // 按分比自動設定
    QPushButton* Button3 = nullptr;  // テーブル新規作成
    QPushButton* Button4 = nullptr;  // CSV出力
    QPushButton* Button5 = nullptr;  // CSV入力
    QPushButton* CloseButton = nullptr;
    QPushButton* Panel8 = nullptr;  // 操作説明
    QLabel* FillNote = nullptr;     // shown while the rows the chart asks for are not stored yet

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // The closing check; false keeps the screen open on the row to correct.
    bool canClose();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void opening();
    void LabelBumonColumns();
    void relocate(const QString& code);
    bool enterOnRow();
    // Writes the rows shown from memory (see opening); false when that failed (told).
    bool storeFill();

    db::Database& aaa_;
    QString programDir_;
    bool locked_ = false;
    bool opened_ = false;
    bool fillPending_ = false;  // the grid shows rows from memory, read-only
    QString Ckey;
    controls::TypedWork typed_{this};  // the grid's typed ratio, its cell open or its row not posted
};

}  // namespace pel::masters
