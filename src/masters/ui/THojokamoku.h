#pragma once
// Hojokamoku: the master list of one account's sub-accounts (hojokamoku), and Tkamoku_hojo
// (kamoku_hojo): the names one department gives them (Mhojokamoku), with the department choice
// that makes that department current for the whole program.
#include "controls/TypedWork.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pel::controls {
class TLibGrid;
}
namespace pel::core {
struct SharedState;
}

namespace pel::masters {

class THojokamoku : public QDialog {
    Q_OBJECT
public:
    THojokamoku(db::Database& chart, const QString& kamokuCode, int flgH, bool locked, QWidget* parent = nullptr);
    ~THojokamoku() override;

    db::Dataset Table1;  // hojokamoku of the account
    controls::TLibGrid* DBGrid1 = nullptr;
    QLabel* AddNote = nullptr;       // 科目の追加は［↓］キーを押してください。
    QLabel* CodeNote = nullptr;      // the general code note
    QLabel* BorrowNote = nullptr;    // the borrowing-source note
    QPushButton* Button1 = nullptr;  // 削    除
    QPushButton* CloseButton = nullptr;
    QLabel* BlankLabel = nullptr;    // the hidden spot of the numbered set-up
    QLineEdit* CountEdit = nullptr;  // how many sub-accounts the set-up makes

    void Button1Click();
    void BlankLabelDblClick();
    void CountEditDblClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void checkCode();
    db::Database& chart_;
    QString kamokuCode_;
    bool locked_;
    QString rowCode_;  // the code of the current row as stored
    controls::TypedWork typed_{this};  // the grid's typed cell and row not posted
};

class Tkamoku_hojo : public QDialog {
    Q_OBJECT
public:
    Tkamoku_hojo(db::Database& aaa, core::SharedState& state, QWidget* parent = nullptr, bool locked = false);
    ~Tkamoku_hojo() override;

    QString kamoku_CD;  // set by the caller before showing

    db::Dataset Table1;  // Mhojokamoku of the current department and the account
    QComboBox* ComboBox1 = nullptr;  // departments in code order, total first
    controls::TLibGrid* DBGrid1 = nullptr;
    QLabel* Memo1 = nullptr;
    QPushButton* CloseButton = nullptr;

    void ComboBox1Change();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void opening();
    void showDepartment();
    db::Database& aaa_;
    core::SharedState& st_;
    bool locked_;
    bool opened_ = false;
    // The grid's typed name, its cell open or its row not posted: Escape, 閉じる, the close and
    // another department ask first.
    controls::TypedWork typed_{this};
};

}  // namespace pel::masters
