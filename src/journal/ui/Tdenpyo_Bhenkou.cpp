/*
 * Collects a range of voucher numbers, an optional source department and a target department, then
 * hands them to moveDepartment inside runTool. The constructor reads the head numbering mode once.
 * When that mode is 0 the source list is shown and must be chosen; otherwise it is hidden and
 * passed on as nullopt. Both lists start on a placeholder at index 0, and chosen() puts back any
 * department that isInputDepartment rejects. execute() first takes the year-wide edit hold, then
 * asks, validates the input and sets Gflg only when runTool reports success.
 */
#include "journal/ui/Tdenpyo_Bhenkou.h"

#include "core/deptsel/DepartmentReader.h"
#include "core/dm/ScreenCaption.h"
#include "core/dm/SharedState.h"
#include "core/startup/ui/EditScreenLock.h"
#include "journal/tools/AuxTasks.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherTools.h"
#include "journal/ui/ToolRun.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::journal {

using ui::Prompt;

// headPM1_ is read once, here, so both the visibility of the source list and the check in execute
// follow the mode as it stood when the dialog was built.
Tdenpyo_Bhenkou::Tdenpyo_Bhenkou(db::Database& aaa, core::SharedState& st, int renumberMode, QWidget* parent)
    : QDialog(parent), aaa_(aaa), headPM1_(headNumberingMode(aaa)), renumberMode_(renumberMode)
{
    setObjectName(QStringLiteral("denpyo_Bhenkou"));
    setWindowTitle(core::screenCaption(QStringLiteral("伝票の部門一括変更"), st.DataPathName));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("伝票の部門一括変更"), this));
    layout->addWidget(new QLabel(QStringLiteral("必ずバックアップを取ってから行ってください。"), this));
    auto* note = new QLabel(QStringLiteral("部門変更の実行後、この画面を閉じますと、全部門の伝票が日付順に並び変わりますので、"
                                           "伝票番号が変更されます。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* grid = new QGridLayout;
    from_ = new QLineEdit(this);
    to_ = new QLineEdit(this);
    // Enter in the first number only moves the cursor to the second; nothing is run from the range
    // fields.
    connect(from_, &QLineEdit::returnPressed, to_, [this] { to_->setFocus(); });
    grid->addWidget(new QLabel(QStringLiteral("伝票の範囲"), this), 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), this), 0, 2);
    grid->addWidget(to_, 0, 3);
    source_ = new QComboBox(this);
    target_ = new QComboBox(this);
    // Both lists get the same items: index 0 is the prompt text with no data, and each department
    // carries its code as user data. That is why "currentIndex() <= 0" means nothing was chosen,
    // both here and in execute.
    for (QComboBox* list : {source_, target_}) {
        list->addItem(QStringLiteral("クリックして選択"));
        for (const core::Department& d : core::DepartmentReader(aaa).all())
            list->addItem(d.name, d.code);
        list->setCurrentIndex(0);
        // activated is emitted only for a choice the user makes, so the setCurrentIndex(0) inside
        // chosen() does not call chosen() again.
        connect(list, &QComboBox::activated, this, [this, list] { chosen(list); });
    }
    auto* sourceLabel = new QLabel(QStringLiteral("変更前部門"), this);
    auto* sourceNote = new QLabel(QStringLiteral("範囲指定した伝票のうち、変更前部門に該当する伝票のみを変更後部門へ移動します。"), this);
    grid->addWidget(sourceLabel, 1, 0);
    grid->addWidget(source_, 1, 1, 1, 3);
    grid->addWidget(sourceNote, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("変更後部門"), this), 3, 0);
    grid->addWidget(target_, 3, 1, 1, 3);
    layout->addLayout(grid);
    // The source department matters only with one voucher series.
    for (QWidget* w : {static_cast<QWidget*>(sourceLabel), static_cast<QWidget*>(source_), static_cast<QWidget*>(sourceNote)})
        w->setVisible(headPM1_ == 0);

    auto* run = new QPushButton(QStringLiteral("部門変更の実行"), this);
    connect(run, &QPushButton::clicked, this, &Tdenpyo_Bhenkou::execute);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(run);
    layout->addWidget(close);
}

bool Tdenpyo_Bhenkou::sourceShown() const
{
    // isHidden reflects the explicit setVisible above, so the answer holds even before the dialog
    // itself is shown, when isVisible would still be false.
    return !source_->isHidden();
}

void Tdenpyo_Bhenkou::chosen(QComboBox* list)
{
    // The placeholder needs no check.
    if (list->currentIndex() <= 0) return;
    // A department that isInputDepartment refuses is reported and the list goes back to its
    // placeholder, so execute then stops at kMsgMoveIncomplete.
    if (!isInputDepartment(aaa_, list->currentData().toInt())) {
        Prompt::show(kMsgSubtotal, this);
        list->setCurrentIndex(0);
    }
}

void Tdenpyo_Bhenkou::execute()
{
    // The move renumbers the whole journal by date: the year is this command's alone.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    // The hold lives until execute returns, so it covers the question, the checks and the whole
    // move. With no hold, nothing is asked.
    if (!alone) return;
    if (!Prompt::yesNo(kAskMove, this)) return;
    // Both numbers are tested for truth below, so an empty or unreadable field stops at the
    // incomplete-input message.
    const auto a = wholeNumber(from_->text());
    const auto b = wholeNumber(to_->text());
    const bool needSource = headPM1_ == 0;
    // For example, with headPM1_ = 1 the hidden source list may stay on its placeholder, and only
    // the two numbers and the target must be given.
    if (!a || !b || target_->currentIndex() <= 0 || (needSource && source_->currentIndex() <= 0)) {
        Prompt::show(kMsgMoveIncomplete, this);
        return;
    }
    // With several voucher series no source is passed, so every voucher of the range is moved.
    const std::optional<int> source = needSource ? std::optional<int>(source_->currentData().toInt()) : std::nullopt;
    // Gflg is only ever set here and is never cleared by the dialog, so it stays true once any
    // move in this dialog has succeeded.
    if (runTool(this, [&] { moveDepartment(aaa_, *a, *b, source, target_->currentData().toInt(), renumberMode_); }))
        Gflg = true;
}

}  // namespace pel::journal
