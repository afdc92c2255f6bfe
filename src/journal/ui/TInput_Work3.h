#pragma once
// The budget pop-up "予算・累計額等の情報": budget, executed amount and difference (or opening
// balance, change and balance) of one account of one department. Created once and reused: the
// caller sets BumonNo and keyCode before each showing; any key closes it.
#include "journal/BudgetInfo.h"

#include <QDialog>

class QLabel;

namespace pel::db {
class Database;
}

namespace pel::journal {

class TInput_Work3 : public QDialog {
    Q_OBJECT
public:
    // aaa: the data folder; nullptr reads the data module's at each showing.
    explicit TInput_Work3(QWidget* parent = nullptr, db::Database* aaa = nullptr);

    int BumonNo = 0;
    QString keyCode;

    // What the labels show after the last activation.
    QString kamokuText() const;
    QString bumonText() const;
    QString captionText(int i) const;
    QString amountText(int i) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormActivate();
    db::Database* aaa_;
    QLabel* kamoku_;
    QLabel* bumon_;
    QLabel* captions_[3];
    QLabel* amounts_[3];
};

}  // namespace pel::journal
