/*
 * Builds one dialog for both learning lists, the side chosen at construction picking the object
 * name, captions, the list read and the state fields written. Each showing runs FormShow, which
 * clears the typed digits and refills the table from the learned-account list. The table's key
 * filter gathers digits and turns Enter into ListEnter. ListEnter, the 科目一覧 button and a double
 * click all end in take, which writes a code and name into the shared state, followed by accept;
 * reject writes empty values instead.
 */
#include "journal/ui/TWKTBL.h"

#include "core/dm/SharedState.h"
#include "journal/LearningLists.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pel::journal {

TLearnListPicker::TLearnListPicker(Side side, db::Database& www, db::Database& aaa, core::SharedState& state,
                                   QWidget* parent)
    : QDialog(parent), side_(side), www_(www), aaa_(aaa), state_(state)
{
    setObjectName(side == Side::Debit ? QStringLiteral("WKTBL0") : QStringLiteral("WKTBL1"));
    setWindowTitle(side == Side::Debit ? QStringLiteral("借方科目の学習箱") : QStringLiteral("貸方科目の学習箱"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("科目の選択はエンターキーを押してください。"), this));
    auto* hint = new QLabel(QStringLiteral("必要な科目がない場合は、[科目一覧] を押すか、科目コードの一部を入れて"
                                           "エンターキーを押してください。"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    list_ = new QTableWidget(0, 2, this);
    list_->setHorizontalHeaderLabels(side == Side::Debit
                                         ? QStringList{QStringLiteral("科目ｺｰﾄﾞ"), QStringLiteral("科目名")}
                                         : QStringList{QStringLiteral("科目コード"), QStringLiteral("貸方科目名")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    // The filter sees the table's keys before the table does, so digits and Enter never reach the
    // table's own keyboard search or navigation.
    list_->installEventFilter(this);
    // Typed digits are dropped first so that a double click always takes a row from the list and
    // never opens the account picker.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this] {
        digits_.clear();
        ListEnter();
    });
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    delete_ = new QPushButton(QStringLiteral("不要科目の削除"), this);
    kamoku_ = new QPushButton(QStringLiteral("科目一覧"), this);
    cancel_ = new QPushButton(ui::caption::Cancel, this);
    for (QPushButton* b : {delete_, kamoku_, cancel_}) buttons->addWidget(b);
    connect(delete_, &QPushButton::clicked, this, &TLearnListPicker::BtnDeleteClick);
    connect(kamoku_, &QPushButton::clicked, this, &TLearnListPicker::BtnKamokuClick);
    connect(cancel_, &QPushButton::clicked, this, &TLearnListPicker::BtnCancelClick);
    layout->addLayout(buttons);
    resize(380, 460);

    // The default chooser shows Tkamoku_SEL over the aaa_ database, positioned near the given
    // code; when it ends without acceptance the result is nullopt, otherwise its code and 科目名
    // fields.
    chooser_ = [this](const QString& near) -> std::optional<std::pair<QString, QString>> {
        masters::Tkamoku_SEL picker(aaa_, this);
        picker.Table1.findNearest({near});
        picker.exec();
        if (!picker.accepted()) return std::nullopt;
        return std::make_pair(picker.Table1.value(QStringLiteral("code")).toString(),
                              picker.Table1.value(QStringLiteral("科目名")).toString());
    };
}

void TLearnListPicker::reload()
{
    // The credit list is read for the debit code already in CurLcode, so the debit side has to be
    // chosen before this picker shows.
    const std::vector<LearnedAccount> rows =
        side_ == Side::Debit ? debitList(www_) : creditList(www_, state_.CurLcode);
    list_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* code = new QTableWidgetItem(rows[i].code);
        // The learned entry's row number rides on the code cell; BtnDeleteClick reads it back to
        // remove that entry.
        code->setData(Qt::UserRole, rows[i].renNo);
        list_->setItem(i, 0, code);
        list_->setItem(i, 1, new QTableWidgetItem(rows[i].name.trimmed()));
    }
    // With no rows nothing is current, and ListEnter then takes an empty code.
    if (!rows.empty()) list_->setCurrentCell(0, 0);
}

void TLearnListPicker::FormShow()
{
    digits_.clear();
    reload();
    list_->setFocus();
}

// FormShow runs before the base handler, so the list is read again every time the dialog appears,
// not only the first time.
void TLearnListPicker::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

QString TLearnListPicker::currentCode() const
{
    const int row = list_->currentRow();
    return row < 0 ? QString() : list_->item(row, 0)->text();
}

void TLearnListPicker::take(const QString& code, const QString& name)
{
    if (side_ == Side::Debit) {
        state_.CurLcode = code;
        state_.CurLkamoku = name;
    } else {
        state_.CurRcode = code;
        state_.CurRkamoku = name;
    }
}

void TLearnListPicker::fromChooser(const QString& near)
{
    const auto chosen = chooser_(near);
    // A chooser closed without a choice still ends here with accept, and the caller finds an empty
    // code and name.
    take(chosen ? chosen->first : QString(), chosen ? chosen->second : QString());
    accept();
}

void TLearnListPicker::ListEnter()
{
    // Typed digits take priority over the highlighted row: after typing 41 and Enter, the picker
    // opens near code 41 and the row is ignored.
    if (!digits_.isEmpty()) {
        const QString near = digits_;
        digits_.clear();
        fromChooser(near);
        return;
    }
    const int row = list_->currentRow();
    if (row < 0) take(QString(), QString());
    else take(list_->item(row, 0)->text(), list_->item(row, 1)->text());
    accept();
}

void TLearnListPicker::BtnDeleteClick()
{
    const int row = list_->currentRow();
    if (row < 0) return;
    // Removal goes by the stored row number, not by the code; credit entries are removed within
    // the current debit code.
    const int renNo = list_->item(row, 0)->data(Qt::UserRole).toInt();
    if (side_ == Side::Debit) removeDebit(www_, renNo);
    else removeCredit(www_, state_.CurLcode, renNo);
    reload();
    // The cursor keeps its position, or moves to the new last row: deleting the fifth of five rows
    // leaves the fourth current.
    if (list_->rowCount() > 0) list_->setCurrentCell(std::min(row, list_->rowCount() - 1), 0);
    list_->setFocus();
}

void TLearnListPicker::BtnKamokuClick()
{
    digits_.clear();
    // Any typed digits are discarded; the picker opens near the highlighted code, or on an empty
    // code when no row is current.
    fromChooser(currentCode());
}

void TLearnListPicker::BtnCancelClick()
{
    reject();
}

// Esc and Cancel both arrive here, so the result fields are emptied before the dialog closes.
void TLearnListPicker::reject()
{
    take(QString(), QString());
    QDialog::reject();
}

bool TLearnListPicker::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == list_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ListEnter();
            return true;
        }
        const QString t = k->text();
        // Only single ASCII digits are gathered; full-width digits and every other key fall
        // through to the default handling.
        if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')) {
            digits_ += t;
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace pel::journal
