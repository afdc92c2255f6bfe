#pragma once
// The chart editor's tools as modal screens, each on the chart's database it was given (the data
// folder or a template folder) and, on a data folder, the work folder:
//  - Tkamoku_codeCNV ("科目のコード変更"): one account code and one receipt and one payment line
//    number changed through every table that holds them;
//  - Tkamoku_Work ("kamoku_Work"): line renumbering, names copied to the fund lines, the two
//    re-indentations and the account-code renumbering;
//  - Tkamoku_Renumber ("kamoku_Renumber"): the account codes of a range renumbered.
// On a locked folder every command answers with the lock message and writes nothing.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pel::db {
class Database;
}

namespace pel::masters {

class Tkamoku_codeCNV : public QDialog {
    Q_OBJECT
public:
    Tkamoku_codeCNV(db::Database& chart, db::Database* work, bool locked, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;  // 勘定科目のコード 変更前
    QLineEdit* Edit2 = nullptr;  //                  変更後
    QLineEdit* Edit3 = nullptr;  // 収入の資金科目の連番 変更前
    QLineEdit* Edit4 = nullptr;  //                      変更後
    QLineEdit* Edit5 = nullptr;  // 支出の資金科目の連番 変更前
    QLineEdit* Edit6 = nullptr;  //                      変更後
    QPushButton* Button1 = nullptr;  // 実　行
    void Button1Click();

private:
    db::Database& chart_;
    db::Database* work_;
    bool locked_;
};

class Tkamoku_Renumber : public QDialog {
    Q_OBJECT
public:
    Tkamoku_Renumber(db::Database& chart, db::Database* work, bool locked, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;  // 開始番号
    QLineEdit* Edit2 = nullptr;  // 終了番号
    QLineEdit* Edit3 = nullptr;  // 新しい開始番号
    QLineEdit* Edit4 = nullptr;  // Step
    QPushButton* Button1 = nullptr;  // 実　　行
    void Button1Click();

private:
    db::Database& chart_;
    db::Database* work_;
    bool locked_;
};

class Tkamoku_Work : public QDialog {
    Q_OBJECT
public:
    Tkamoku_Work(db::Database& chart, db::Database* work, bool locked, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr;  // C/F科目連番のﾘﾅﾝﾊﾞﾘﾝｸﾞ
    QPushButton* Button2 = nullptr;  // 資金収支科目への複写
    QPushButton* Button3 = nullptr;  // C/F科目字頭揃え
    QPushButton* Button4 = nullptr;  // P/L科目字頭揃え
    QPushButton* Button5 = nullptr;  // 総勘定科目ｺｰﾄﾞﾘﾅﾝﾊﾞﾘﾝｸﾞ
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

private:
    bool refuseLocked();
    void report(const QString& fault);
    db::Database& chart_;
    db::Database* work_;
    bool locked_;
};

}  // namespace pel::masters
