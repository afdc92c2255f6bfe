/*
 * Shows a read-only pop-up with an account label, a department label and three caption and amount
 * rows, refilled from budgetInfo each time it is shown. The constructor builds the labels once,
 * and showEvent runs FormActivate before the base show, so the values are current when the dialog
 * appears. The caller must set BumonNo and keyCode before each showing. Any key press closes it
 * with accept.
 */
#include "journal/ui/TInput_Work3.h"

#include "core/dm/DM.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace pel::journal {

TInput_Work3::TInput_Work3(QWidget* parent, db::Database* aaa) : QDialog(parent), aaa_(aaa)
{
    setObjectName(QStringLiteral("Input_Work3"));
    setWindowTitle(QStringLiteral("予算・累計額等の情報"));
    setFixedSize(510, 310);
    setModal(true);

    auto* grid = new QGridLayout;
    auto addRow = [&](int row, const QString& caption, QLabel*& value) {
        auto* c = new QLabel(caption, this);
        value = new QLabel(this);
        grid->addWidget(c, row, 0);
        grid->addWidget(value, row, 1);
        return c;
    };
    addRow(0, QStringLiteral("科　　　目"), kamoku_);
    addRow(1, QStringLiteral("部　　　門"), bumon_);
    for (int i = 0; i < 3; ++i) {
        // These captions are only placeholders until the first activation, when info.captions
        // replaces all three.
        captions_[i] = addRow(2 + i, kBudgetCaptions[i], amounts_[i]);
        amounts_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("エンターキーを押すと閉じます。"), this));
}

QString TInput_Work3::kamokuText() const { return kamoku_->text(); }
QString TInput_Work3::bumonText() const { return bumon_->text(); }
QString TInput_Work3::captionText(int i) const { return captions_[i]->text(); }
QString TInput_Work3::amountText(int i) const { return amounts_[i]->text(); }

void TInput_Work3::FormActivate()
{
    // With no database given to the constructor, the data module's AAA is looked up anew at every
    // showing.
    db::Database& aaa = aaa_ ? *aaa_ : core::DM().AAA();
    const BudgetInfo info = budgetInfo(aaa, BumonNo, keyCode);
    bumon_->setText(info.bumonLabel);
    kamoku_->setText(info.accountLabel);
    const auto texts = info.amountTexts();
    for (int i = 0; i < 3; ++i) {
        captions_[i]->setText(info.captions[i]);
        amounts_[i]->setText(texts[i]);
    }
}

void TInput_Work3::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void TInput_Work3::keyPressEvent(QKeyEvent* e)
{
    // Every key is consumed and accepts the dialog, not only Enter.
    e->accept();
    accept();
}

}  // namespace pel::journal
