#pragma once
// The screen of a schedule kept in the data folder (borrowings, fixed assets): the grid with the
// hint below it, the print options with the 基準36 box, and the buttons "印　　刷", "エクセル出力"
// (the grid), "注記" (the notes editor), "操作説明" and "閉じる". The table is rebuilt and shown
// when the screen is first shown; a locked folder's grid is read-only.
#include "controls/TypedWork.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

namespace pel::db {
class Database;
class Dataset;
struct TableDef;
}  // namespace pel::db
namespace pel::controls {
class TLibXGrid;
}
namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

class ScheduleScreen : public QDialog {
public:
    pel::controls::TLibXGrid* LibXGrid1 = nullptr;
    pel::core::print::PrintOptions* options = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 基準36関係と表示, shown while 様式の表示 is する
    QPushButton* Button1 = nullptr;  // 印　　刷
    QPushButton* Button2 = nullptr;  // エクセル出力
    QPushButton* Button3 = nullptr;  // 注記
    QPushButton* Panel8 = nullptr;   // 操作説明
    QPushButton* BtnClose = nullptr;

    virtual void print() = 0;
    // Escape, 閉じる and the window's close: a typed remark is written, dropped or kept as the
    // clerk answers.
    void reject() override;

protected:
    // notesFile: the schedule's notes file, asked when the notes are edited.
    ScheduleScreen(QWidget* parent, const QString& helpTopic, const QString& notesHeading,
                   std::function<QString()> notesFile);
    void showEvent(QShowEvent* e) override;
    // Rebuilds the table and shows it in the grid (once, when the screen is first shown).
    virtual void openTable() = 0;

    // The clerk's write (a posted remark) stores the rebuilt copy's rows that differ in the year's
    // table `def` (created then if missing): the opening rebuilds on the work copy and writes
    // nothing to the year.
    void storeOnWrite(pel::db::Dataset* shown, const pel::db::TableDef& def);

    pel::db::Database* table_ = nullptr;  // the database holding the rebuilt table
    bool locked_ = false;

private:
    bool activated_ = false;
    pel::controls::TypedWork typed_{this};  // the grid's typed cell and row not posted
};

}  // namespace pel::statements
