#pragma once
// The picker of the consumption-tax recording exception (消費税記載特例) of a journal line. It
// seeds syohizeiset with the nine exceptions when the table is empty; the names can be edited in
// the grid. 伝票に登録 or a double-click returns the row's SkisaiID in gFlgX; the close button
// returns 0. A name typed and not posted passes the one guard on Escape, 閉じる and the close.
#include "controls/TypedWork.h"

#include <QDialog>

class QPushButton;

namespace pel::db {
class Database;
class Dataset;
}  // namespace pel::db
namespace pel::controls {
class TLibGrid;
}

namespace pel::journal {

class Tsyohizeiset : public QDialog {
    Q_OBJECT
public:
    // aaa: the data folder; nullptr uses the data module's.
    explicit Tsyohizeiset(QWidget* parent = nullptr, db::Database* aaa = nullptr);
    ~Tsyohizeiset() override;

    int gFlgX = 0;  // the SkisaiID chosen, 0 = none

    controls::TLibGrid* grid() const { return grid_; }
    db::Dataset* table() const { return table_; }
    QPushButton* registerButton() const { return register_; }
    QPushButton* closeButton() const { return close_; }

    void FormActivate();
    void BtnRegistClick();  // 伝票に登録
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void choose();
    db::Database* aaa_;
    db::Dataset* table_;
    controls::TLibGrid* grid_;
    QPushButton* register_;
    QPushButton* close_;
    controls::TypedWork typed_{this};  // the grid's typed name, its cell open or its row not posted
};

}  // namespace pel::journal
