#include "engine/ui/Tkikan.h"

#include "engine/ui/PeriodDialogDetail.h"
#include "engine/ui/RadioGroup.h"
#include "platform/ui/Prompt.h"

#include <QFocusEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pel::engine {

using detail::kInternal;
using detail::programFolder;
using pel::ui::Prompt;

Tkikan::Tkikan(QWidget* parent) : TPeriodDialog(PeriodForm::Kikan, 1990, parent)
{
    setObjectName(QStringLiteral("kikan"));
    RadioGroup3 = new RadioGroup(QStringLiteral("内部取引仕訳"), kInternal, 1, this);
    RadioGroup3->setItemIndex(0);
    body_->addWidget(RadioGroup3);
    RadioGroup3->hide();
    SpinEdit3->installEventFilter(this);
}

void Tkikan::activate()
{
    showFiscalStart();
    showWorkPeriod();
    const RegistRow row = readRegist(programFolder(), kLedgerOptionsId);
    RadioGroup1->setItemIndex(storedIndex(row.P(1), RadioGroup1->count()));
    RadioGroup2->setItemIndex(storedIndex(row.P(2), RadioGroup2->count()));
    RadioGroup3->setItemIndex(storedIndex(row.P(3), RadioGroup3->count()));
    RadioGroup3->hide();
}

PeriodChoices Tkikan::choices() const
{
    PeriodChoices c = TPeriodDialog::choices();
    c.naitori = std::max(RadioGroup3->itemIndex(), 0);
    return c;
}

void Tkikan::saveOptions()
{
    writeRegist(programFolder(), kLedgerOptionsId,
                {{1, choices().seiri}, {2, choices().mikessai}, {3, choices().naitori}});
}

bool Tkikan::eventFilter(QObject* o, QEvent* e)
{
    // Leaving the 自 day box (by Enter, Tab or the mouse) with a day its month does not have sends
    // the focus back there. Focus moved by the dialog itself (the run's own date check) is not
    // a leaving by the user.
    if (o == SpinEdit3 && e->type() == QEvent::FocusOut && !warning_ && isVisible() && !from().isValid() &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::OtherFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        warning_ = true;
        Prompt::show(kBadDateMessage, this);
        SpinEdit3->setFocus();
        warning_ = false;
    }
    return TPeriodDialog::eventFilter(o, e);
}

}  // namespace pel::engine
