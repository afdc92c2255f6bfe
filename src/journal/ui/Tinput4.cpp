/*
 * Cash and deposit book input: the dialog edits the InputMoto work table in www_ through rows_,
 * which is bound to grid_. book_ fills that table from the journal for scope_ (department, fund
 * account, sub-account and period) and writes it back. getdata reloads it and putdata writes it.
 * typed_ stands before every change of scope, every jump to the entry screen and every close,
 * asking whether typed work is written or dropped. The selectors and dates reach scope_ only
 * through selectorChanged, which puts all of them back when settling or the department check
 * fails. Enter in the grid drives a per-column flow with pickers for the account, sub-account and
 * summary.
 */
#include "journal/ui/Tinput4.h"
#include "core/startup/Today.h"

#include "controls/GridToExcel.h"
#include "controls/KeyAccess.h"
#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/ScreenCaption.h"
#include "core/dm/SharedState.h"
#include "journal/CashBookReport.h"
#include "journal/ui/LineTabsHost.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/Ttekiyou.h"
#include "masters/chart/ChartReader.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Document.h"
#include "platform/report/ui/Preview.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace pel::journal {

namespace {

const QString kNew = QStringLiteral("新規伝票");
const QString kAddLine = QStringLiteral("枝番追加");
const QString kWrite = QStringLiteral("データ書込");
const QString kDelete = QStringLiteral("削　除");
const QString kHelpQuestion = QStringLiteral("インターネットへ接続　説明書を表示します。");

// The enum order is the order in which reopen adds the columns, so these values are grid column
// indices for moveTo and gridEnter (CIn is Ikingaku, COut is Okingaku).
enum Column { CSNo, CSub, CDay, CB, CName, CBH, CHName, CIn, COut, CT1, CT2 };

}  // namespace

Tinput4::Tinput4(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), www_(www), hm_(hm), st_(st), book_(aaa, www, st), rows_(new db::Dataset(www, this))
{
    setObjectName(QStringLiteral("input4"));
    setWindowTitle(QStringLiteral("現金・預金入力"));
    // By default every department is accepted; whoever opens the screen may replace this check.
    deptCheck = [](int, bool) { return true; };
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("会計部門"), this));
    dept_ = new QComboBox(this);
    top->addWidget(dept_);
    top->addWidget(new QLabel(QStringLiteral("現預金科目"), this));
    fund_ = new QComboBox(this);
    fund_->setMaxVisibleItems(20);
    top->addWidget(fund_);
    top->addWidget(new QLabel(QStringLiteral("補助科目"), this));
    fundSub_ = new QComboBox(this);
    top->addWidget(fundSub_);
    // Alt+K puts the cursor back in the period from anywhere, the grid included.
    auto* period = new QLabel(QStringLiteral("期間(&K)"), this);
    top->addWidget(period);
    from_ = new QDateEdit(this);
    to_ = new QDateEdit(this);
    period->setBuddy(from_);
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        top->addWidget(d);
    }
    // Every button goes into buttons_, and button() finds one by its caption, so captions must
    // stay unique. The four lock-controlled captions must exist, because showEvent dereferences
    // them unchecked.
    auto addButton = [&](const QString& caption, auto slot, QLayout* to) {
        auto* b = new QPushButton(caption, this);
        // In the Tab order (Ctrl+Tab leaves the grid for them); a click keeps the grid's cursor.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        to->addWidget(b);
        buttons_.push_back(b);
        return b;
    };
    auto* bar = new QHBoxLayout;
    addButton(kNew, [this] { newVoucher(); }, bar);
    addButton(kAddLine, [this] { addLine(); }, bar);
    addButton(kWrite, [this] { putdata(); }, bar)
        ->setToolTip(QStringLiteral("終了時点で一括書込みが実行されますので、\n必ずしも実行する必要はありませんが、\n"
                                    "多数の仕訳を入力する場合は、時々実行すると安心できます。"));
    addButton(kDelete, [this] { deleteRow(); }, bar)->setToolTip(QStringLiteral("Ctrl+Delete"));
    addButton(QStringLiteral("振替仕訳画面へ"), [this] { toEntry(); }, bar);
    addButton(QStringLiteral("閉じる"), [this] { close(); }, bar);
    addButton(QStringLiteral("印　　刷"), [this] { print(); }, bar);
    addButton(QStringLiteral("エクセル出力"), [this] { controls::GridToExcel(grid_); }, bar);
    auto* help = new QLabel(QStringLiteral("現預金入力の操作の説明はここをダブルクリック"), this);
    controls::actAsButton(help, [this] { helpClicked(); });
    bar->addWidget(help);
    bar->addStretch();
    layout->addLayout(top);
    layout->addLayout(bar);

    grid_ = new controls::TLibGrid(this);
    grid_->setEnterMode(controls::TLibGrid::EnterMode::NextColumn);
    layout->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    // figures_ is keyed by these exact captions; showCount, showFigures and figure() look them up
    // by the same strings.
    for (const QString& caption : {QStringLiteral("収入"), QStringLiteral("支出"), QStringLiteral("繰越金"),
                                   QStringLiteral("残高"), QStringLiteral("件数")}) {
        bottom->addWidget(new QLabel(caption, this));
        auto* l = new QLabel(this);
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight);
        bottom->addWidget(l);
        figures_[caption] = l;
    }
    addButton(QStringLiteral("再  計  算"), [this] { recalc(); }, bottom);
    // Tab from 至 goes to the book's lines, where the clerk works; Ctrl+Tab leaves them for the
    // commands above, and Alt+K returns to the period.
    setTabOrder(to_, grid_);
    bottom->addStretch();
    layout->addLayout(bottom);
    leftOut_ = new QLabel(this);
    leftOut_->setWordWrap(true);
    leftOut_->hide();
    layout->addWidget(leftOut_);

    // The names beside the counterpart, from the data folder's chart.
    rows_->addCalculatedField(db::FieldDef(QStringLiteral("kamokumei"), db::FieldType::VarChar, 40));
    rows_->addCalculatedField(db::FieldDef(QStringLiteral("hojomei"), db::FieldType::VarChar, 20));
    // The two names are computed for each row. An unknown pair of account and sub-account gives an
    // empty sub-account name instead of an error.
    rows_->onCalcFields = [this](db::Dataset& ds) {
        const QString b = ds.field(QStringLiteral("BCode")).asString();
        ds.field(QStringLiteral("kamokumei")).setValue(text::TrimSpaces(chart::ChartReader::dataFolder(aaa_).accountName(b)));
        const auto h = aaa_.rows(QStringLiteral("SELECT \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"),
                                 {b, ds.field(QStringLiteral("BHcode")).asString()});
        ds.field(QStringLiteral("hojomei")).setValue(h.isEmpty() ? QString() : h.front()[0].toString());
    };
    // rowChecks corrects fields and shows messages, but it returns true on every path, so a post
    // is never refused here.
    rows_->beforePost = [this](db::Dataset& ds) { return rowChecks(ds); };
    connect(rows_, &db::Dataset::afterPost, this, [this] {
        showCount();
        showFigures();
    });
    // The panel follows the typing: a changed cell, and a row put back by Escape.
    connect(rows_, &db::Dataset::dataChanged, this, [this] { showFigures(); });
    connect(rows_, &db::Dataset::stateChanged, this, [this] { showFigures(); });
    // The dataset's own delete is always refused.
    rows_->beforeDelete = [](db::Dataset&) { return false; };  // 削　除 removes rows with their lines
    rows_->beforeInsert = [this](db::Dataset& ds) {
        // The grid's own insert: remembered for 枝番追加, which is offered at once.
        if (st_.LockFlg == 1 || ds.isEmpty()) return false;
        // The voucher and date of the current row are kept for addLine. The insert itself is
        // refused, and the question is put off with singleShot(0) so that it runs after the grid's
        // insert attempt has returned.
        pendingSno_ = ds.field(QStringLiteral("SNo")).asInteger();
        pendingDate_ = ds.field(QStringLiteral("hizuke")).asDate();
        QTimer::singleShot(0, this, [this] {
            if (ui::Prompt::yesNo(kMsgAddLineOrNew, this)) addLine();
            else newVoucher();
        });
        return false;
    };
    grid_->OnEnter = [this](controls::TLibGrid&) { return gridEnter(); };
    // Ctrl+Delete in the grid is 削　除 with its checks and question; the grid's own delete of a
    // row of the work table would leave its journal line in place.
    grid_->AllowDelete = false;
    // WidgetShortcut makes Ctrl+Delete act only while the grid has focus. The guard skips it in a
    // locked year (button disabled) and while a prompt is already open.
    auto* del = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), grid_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] {
        if (QPushButton* b = button(kDelete); b && b->isEnabled() && !ui::Prompt::isOpen()) deleteRow();
    });
    // Escape on a row being typed asks before the row is put back.
    typed_.watch(grid_, [this] { return putdata(); }, [this] { dropTypedRow(); });
    // A locked or view-only year takes no write: its book holds nothing to ask about (a lock met
    // by a write was told then).
    typed_.differs = [this] { return loaded_ && st_.LockFlg != 1 && st_.MirudakeFlg != 1 && book_.typedSinceLoad(scope_); };
    typed_.write = [this] { return putdata(); };
    typed_.discard = [this] { getdata(); };

    // Each choice writes the book and reads it again: only a deliberate one counts (Alt+Down opens
    // the list, Enter chooses), never an arrow passing over a list on the way to the period.
    for (QComboBox* c : {dept_, fund_, fundSub_}) controls::chooseDeliberately(c);
    connect(dept_, &QComboBox::activated, this, [this] { selectorChanged(dept_); });
    connect(fund_, &QComboBox::activated, this, [this] { selectorChanged(fund_); });
    connect(fundSub_, &QComboBox::activated, this, [this] { selectorChanged(fundSub_); });
    // The book is read again once the whole date is in: on Enter or when the clerk leaves the
    // field, not at each section typed; a date chosen in the calendar (the field does not hold the
    // cursor then) is whole at once.
    for (QDateEdit* d : {from_, to_}) {
        connect(d, &QDateEdit::editingFinished, this, [this, d] { periodEntered(d); });
        connect(d, &QDateEdit::dateChanged, this, [this, d] {
            if (!d->hasFocus()) periodEntered(d);
        });
    }

    // Opening: the period, the department, the first fund account and its first sub-account.
    restoring_ = true;
    // The period opens as the 60 days before today up to today.
    from_->setDate(core::today().addDays(-60));
    to_->setDate(core::today());
    for (const core::Department& d : core::DepartmentReader(aaa_).all()) {
        const int code = d.code;
        // Department code 0 is listed as 自動按分; every other department shows its trimmed name.
        dept_->addItem(code == 0 ? QStringLiteral("自動按分") : text::TrimSpaces(d.name), code);
    }
    // findData gives -1 for a department that is not listed, and that becomes the first item.
    dept_->setCurrentIndex(std::max(0, dept_->findData(st_.CurBumonNo)));
    restoring_ = false;
    // A negative current department means department 0 in scope_.
    scope_.dept = st_.CurBumonNo < 0 ? 0 : st_.CurBumonNo;
    scope_.from = from_->date();
    scope_.to = to_->date();
    // fillFunds sets scope_.fund and then, through fillSubs, scope_.fundSub, so scope_ is complete
    // before the first load in showEvent.
    fillFunds();
    // A screenful of lines on the smallest office screen (1280 × 1024).
    resize(1200, 760);
}

Tinput4::~Tinput4()
{
    // The grid is unbound before the child objects go, so it never refers to rows_ while both are
    // being destroyed.
    grid_->setDataset(nullptr);
}

QPushButton* Tinput4::button(const QString& caption) const
{
    // This is a linear search by caption and gives nullptr when no button has that caption.
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

QLabel* Tinput4::figure(const QString& caption) const
{
    const auto it = figures_.find(caption);
    return it == figures_.end() ? nullptr : it->second;
}

void Tinput4::fillFunds()
{
    restoring_ = true;
    fund_->clear();
    // Only accounts with FlgG = 1 are offered, in code order. Each item reads "code name" and
    // carries the code as data.
    for (const QVariantList& r : aaa_.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku WHERE FlgG = 1 ORDER BY code")))
        fund_->addItem(r[0].toString() + QLatin1Char(' ') + text::TrimSpaces(r[1].toString()), r[0]);
    // With no fund account the index is -1, so currentData() is invalid and scope_.fund becomes an
    // empty string.
    fund_->setCurrentIndex(fund_->count() > 0 ? 0 : -1);
    restoring_ = false;
    scope_.fund = fund_->currentData().toString();
    fillSubs();
}

void Tinput4::fillSubs()
{
    restoring_ = true;
    fundSub_->clear();
    // The list is filled only for an account the chart says has sub-accounts. Otherwise it stays
    // empty, and scope_.fundSub becomes an empty string.
    if (chart::ChartReader::dataFolder(aaa_).hasSubAccounts(scope_.fund)) {
        for (const QVariantList& r : aaa_.rows(QStringLiteral("SELECT hojo_CD, \"補助科目名\" FROM hojokamoku "
                                                              "WHERE kamoku_CD = ? ORDER BY hojo_CD"), {scope_.fund}))
            fundSub_->addItem(r[0].toString() + QLatin1Char(' ') + text::TrimSpaces(r[1].toString()), r[0]);
    }
    fundSub_->setCurrentIndex(fundSub_->count() > 0 ? 0 : -1);
    restoring_ = false;
    scope_.fundSub = fundSub_->currentIndex() >= 0 ? fundSub_->currentData().toString() : QString();
}

void Tinput4::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The book is loaded on the first show only; later shows keep whatever is on screen.
    if (loaded_ || rows_->isActive()) return;
    if (refreshChartCopy) refreshChartCopy();
    getdata();
    const bool locked = st_.LockFlg == 1;
    // In a locked year the commands that change the book are disabled and the grid is read-only.
    for (const QString& c : {kNew, kDelete, kAddLine, kWrite}) button(c)->setEnabled(!locked);
    grid_->setReadOnly(locked);
    // This is the first snapshot that selectorChanged's restore goes back to.
    deptWas_ = dept_->currentIndex();
    fundWas_ = fund_->currentIndex();
    subWas_ = fundSub_->currentIndex();
    fromWas_ = from_->date();
    toWas_ = to_->date();
}

void Tinput4::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The caption is rebuilt each time the window becomes active, so the data path shown follows
    // st_.DataPathName.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        setWindowTitle(core::screenCaption(QStringLiteral("現金・預金入力"), st_.DataPathName));
}

void Tinput4::reopen()
{
    // The grid is unbound while the dataset is closed and refiltered to the current scope_, then
    // bound again.
    grid_->setDataset(nullptr);
    rows_->close();
    rows_->setTableName(QStringLiteral("InputMoto"));
    rows_->setFilter(CashBook::shownFilter(scope_));
    rows_->setFiltered(true);
    rows_->open();
    // Columns are added only on the first open; later reopens keep them.
    if (grid_->columnCountBound() == 0) {
        auto col = [this](const char* f, const QString& title, int width, bool readOnly = false, const QString& format = {}) {
            controls::GridColumn& c = grid_->addColumn(QString::fromLatin1(f), title, width);
            c.readOnly = readOnly;
            c.format = format;
        };
        col("SNo", QStringLiteral("伝票番号"), 7, true);
        col("Sub_No", QStringLiteral("枝番"), 4, true);
        col("hizuke", QStringLiteral("日付"), 10);
        col("BCode", QStringLiteral("相手科目"), 6);
        col("kamokumei", QStringLiteral("科目名"), 16, true);
        col("BHcode", QStringLiteral("補助"), 4);
        col("hojomei", QStringLiteral("補助科目"), 14, true);
        col("Ikingaku", QStringLiteral("収入金額"), 12, false, QStringLiteral("#,#"));
        col("Okingaku", QStringLiteral("支出金額"), 12, false, QStringLiteral("#,#"));
        col("tekiyou1", QStringLiteral("摘要名１"), 24);
        col("tekiyou2", QStringLiteral("摘要名２"), 24);
    }
    grid_->setDataset(rows_);
    // Read-only is applied again on each reopen, because getdata runs reopen every time.
    grid_->setReadOnly(st_.LockFlg == 1);
}

void Tinput4::getdata()
{
    // While loaded_ is false, showFigures, rowChecks, selectorChanged and typed_.differs ignore
    // the events raised as the table is rebuilt.
    loaded_ = false;
    book_.load(scope_);
    reopen();
    // After a load the cursor stands on the last row.
    rows_->last();
    showCount();
    loaded_ = true;
    showFigures();
}

void Tinput4::showCount()
{
    // The count is taken over the whole InputMoto table, not over the dataset's filter.
    figures_[QStringLiteral("件数")]->setText(
        QString::number(www_.scalar(QStringLiteral("SELECT COUNT(*) FROM InputMoto")).toInt()));
}

bool Tinput4::putdata()
{
    // Edits still held in the grid are posted first; if that fails, nothing is written.
    if (rows_->isActive() && !grid_->postEdits()) return false;
    // The current record number is kept and restored after the refresh only if it is still in
    // range. For example, 5 with 4 rows left keeps the position the refresh gives.
    const int at = rows_->isActive() ? rows_->recNo() : 0;
    CashWriteResult result;
    try {
        result = book_.write(scope_);
    } catch (const std::exception& e) {
        // Any std::exception from the write becomes a refusal that carries its text.
        result = {CashWriteOutcome::Refused, QString::fromUtf8(e.what()), {}};
    }
    // A notice is shown even when the write succeeded.
    if (!result.notice.isEmpty()) ui::Prompt::show(result.notice, this);
    if (!result.written()) {
        ui::Prompt::show(result.message, this);
        // Another clerk's change stands: the book shows the journal as it is now, and the
        // command that wrote stops so that the clerk sees it first.
        if (result.outcome == CashWriteOutcome::Conflict) getdata();
        return false;
    }
    if (rows_->isActive()) {
        grid_->refresh();
        if (at > 0 && at <= rows_->recordCount()) rows_->setRecNo(at);
    }
    return true;
}

void Tinput4::dropTypedRow()
{
    // Escape path: the grid's edits are dropped first. The row is removed only if it was added in
    // this session and every typed column is empty, so a row with any content stays.
    grid_->cancelEdits();
    if (!rows_->isActive() || rows_->isEmpty()) return;
    const int sno = rows_->field(QStringLiteral("SNo")).asInteger();
    const int sub = rows_->field(QStringLiteral("Sub_No")).asInteger();
    if (!book_.isAdded(sno, sub)) return;
    for (const char* typed : {"BCode", "BHcode", "Okingaku", "Ikingaku", "tekiyou1", "tekiyou2"})
        if (!rows_->field(QString::fromLatin1(typed)).asString().isEmpty()) return;
    book_.remove(sno, sub);
    grid_->refresh();
    showCount();
    showFigures();
}

void Tinput4::fillNew(int sno, int lastSub)
{
    // A new line takes the remembered date or, with none, today. Both remembered values are
    // cleared once it has been used.
    const QDate day = pendingDate_.isValid() ? pendingDate_ : core::today();
    const auto [s, sub] = book_.append(scope_, day, sno, lastSub);
    pendingSno_ = 0;
    pendingDate_ = QDate();
    grid_->refresh();
    // The cursor moves to the row just appended, using the voucher and line numbers that append
    // returned.
    rows_->locate(QStringLiteral("SNo;Sub_No"), {s, sub});
    showCount();
}

void Tinput4::newVoucher()
{
    // The book is written first; a refused write adds nothing.
    if (!putdata()) return;
    if (!rows_->isEmpty()) {
        rows_->last();
        // A new voucher takes the date of the last row; last() also moves the cursor there.
        pendingDate_ = rows_->field(QStringLiteral("hizuke")).asDate();
    }
    // newVoucher passes 0 as the voucher number, where addLine passes an existing voucher and its
    // highest line.
    fillNew(0, 0);
    moveTo(CDay);
}

void Tinput4::addLine()
{
    int sno = pendingSno_;
    QDate day = pendingDate_;
    // Without a voucher remembered from the grid's insert, the current row is used. Its edits are
    // posted and its date is taken when no date is remembered.
    if (rows_->isActive() && !rows_->isEmpty() && sno == 0) {
        if (!grid_->postEdits()) return;
        if (!day.isValid()) day = rows_->field(QStringLiteral("hizuke")).asDate();
    }
    if (!putdata()) return;
    // With no row at all there is nothing to add a line to: the message is shown and the
    // remembered values are cleared.
    if (rows_->isEmpty()) {
        ui::Prompt::show(kMsgNoVoucherYet, this);
        pendingSno_ = 0;
        pendingDate_ = QDate();
        return;
    }
    // The current row after the write (a new voucher has taken its number by now).
    if (sno == 0) sno = rows_->field(QStringLiteral("SNo")).asInteger();
    const int high = book_.highestLine(sno);
    if (high >= st_.MaxGyou) {
        ui::Prompt::show(kMsgVoucherFull.arg(st_.MaxGyou), this);
        pendingSno_ = 0;
        newVoucher();
        return;
    }
    pendingDate_ = day;
    fillNew(sno, high);
    moveTo(CB);
}

void Tinput4::deleteRow()
{
    // A line added here and not written yet (a half-made one the write refuses) is only taken
    // away: nothing of it is stored.
    if (rows_->isActive() && !rows_->isEmpty() &&
        book_.isAdded(rows_->field(QStringLiteral("SNo")).asInteger(), rows_->field(QStringLiteral("Sub_No")).asInteger())) {
        const int sno = rows_->field(QStringLiteral("SNo")).asInteger();
        const int sub = rows_->field(QStringLiteral("Sub_No")).asInteger();
        if (ui::Prompt::yesNo(rowName(sno, sub) + kMsgAskDeleteLine, this, ui::Icon::Question, ui::Answer::No)) {
            grid_->cancelEdits();
            book_.remove(sno, sub);
            grid_->refresh();
            showCount();
            showFigures();
        }
        // Focus returns to the grid whether or not the line was removed.
        grid_->setFocus();
        return;
    }
    // While the previous write stands refused, nothing stored is deleted.
    if (book_.lastWriteFailed()) {
        ui::Prompt::show(kMsgDeleteFailed, this);
        return;
    }
    // Pending rows reach the journal first, so that the renumbering sees every line.
    if (!putdata() || rows_->isEmpty()) return;
    const int sno = rows_->field(QStringLiteral("SNo")).asInteger();
    const int sub = rows_->field(QStringLiteral("Sub_No")).asInteger();
    // Deleting cannot be undone: the question defaults to いいえ.
    if (ui::Prompt::yesNo(rowName(sno, sub) + kMsgAskDeleteLine, this, ui::Icon::Question, ui::Answer::No)) {
        const CashWriteResult r = book_.remove(sno, sub);
        // The delete's own refusal is shown here.
        if (!r.written()) ui::Prompt::show(r.message, this);
    }
    // The sub-account list and the book are read again whether the answer was yes or no.
    fillSubs();
    getdata();
    grid_->setFocus();
}

void Tinput4::recalc()
{
    // The write's answer is ignored; the figures are computed anyway and overflow is reported
    // (tell = true).
    putdata();  // the panel is computed whatever the write said
    showFigures(true);
}

void Tinput4::showFigures(bool tell)
{
    // Nothing is shown before the first load or while the dataset is closed.
    if (!loaded_ || !rows_->isActive()) return;
    // The row being typed counts as it stands in the grid.
    std::optional<QVariantList> editing;
    // The values of the row being edited are passed in CashBook::columns() order, so the totals
    // include typing that has not been posted yet.
    if (rows_->state() == db::Dataset::State::Edit || rows_->state() == db::Dataset::State::Insert) {
        editing.emplace();
        for (const QString& name : CashBook::columns()) editing->push_back(rows_->field(name).value());
    }
    CashBalance b;
    try {
        b = book_.shownBalance(scope_, editing ? &*editing : nullptr);
    } catch (const db::MoneyOverflow& e) {
        // A sum beyond the currency is no figure: blank, and said when asked for (再計算).
        for (const QString& c : {QStringLiteral("収入"), QStringLiteral("支出"), QStringLiteral("繰越金"), QStringLiteral("残高")})
            figures_[c]->clear();
        if (tell) ui::Prompt::show(e.message(), this);
        return;
    }
    // Each amount is rounded to whole yen, formatted and trimmed of padding.
    auto yen = [](db::Currency c) { return text::Format(QStringLiteral("%10.0n"), {double(c.roundYen())}).trimmed(); };
    figures_[QStringLiteral("収入")]->setText(yen(b.syunyu));
    figures_[QStringLiteral("支出")]->setText(yen(b.shisyutu));
    figures_[QStringLiteral("繰越金")]->setText(yen(b.kurikoshi));
    figures_[QStringLiteral("残高")]->setText(yen(b.zandaka));
    // The figures count lines the grid cannot show: say which, so that the rows need not add up.
    QStringList left;
    for (const QVariantList& r : book_.unequalRows(scope_)) left << rowName(r[0].toInt(), r[1].toInt());
    // The rows are listed by name, joined with 、, and the note is hidden when there are none.
    leftOut_->setText(left.isEmpty() ? QString() : kMsgUnequalLeftOut.arg(left.join(QStringLiteral("、"))));
    leftOut_->setVisible(!left.isEmpty());
}

void Tinput4::print()
{
    // The book is written before printing. recalc then writes again and refreshes the figures on
    // screen.
    if (!putdata()) return;
    recalc();
    report::Document doc;
    QString error;
    CashBookPrint p;
    // section(' ', 1) keeps only the second space-separated field. For example, "111 現金" gives
    // "現金", and an empty sub-account list adds nothing after the spaces.
    p.title = fund_->currentText().section(QLatin1Char(' '), 1) + QStringLiteral("    ") +
              fundSub_->currentText().section(QLatin1Char(' '), 1);
    p.balance = book_.balance(scope_);
    p.filter = CashBook::shownFilter(scope_);
    p.unequal = book_.unequalRows(scope_);
    if (!prepareCashBook(www_, aaa_, p, doc, &error)) {
        ui::Prompt::show(error, this);
        return;
    }
    // A preview hook, when set, replaces the dialog's own preview window.
    if (preview) {
        preview(doc);
        return;
    }
    report::Preview view(doc, QStringLiteral("input4"), this);
    view.exec();
}

void Tinput4::toEntry()
{
    // Typed work is settled before leaving. If it is not settled, the entry screen is not opened.
    if (!typed_.settle()) return;
    st_.DenpyoFlg = 1;
    if (openEntry) openEntry();
    // The book is read again after openEntry returns.
    getdata();
}

void Tinput4::done(int r)
{
    // Every way of closing asks before typed work is dropped: はい writes it, and the book stays
    // open when the write is refused or finds another clerk's change (which the book then shows).
    if (!typed_.settle()) return;
    QDialog::done(r);
}

void Tinput4::selectorChanged(QWidget* which)
{
    // Changes made in code (restoring_) and any change before the first load are ignored.
    if (restoring_ || !loaded_) return;
    auto restore = [&] {
        restoring_ = true;
        dept_->setCurrentIndex(deptWas_);
        fund_->setCurrentIndex(fundWas_);
        fundSub_->setCurrentIndex(subWas_);
        from_->setDate(fromWas_);
        to_->setDate(toWas_);
        restoring_ = false;
    };
    // Restoring happens under restoring_, so putting back the five controls does not call this
    // method again.
    if (!typed_.settle()) {
        restore();
        return;
    }
    if (which == dept_) {
        const int code = dept_->currentData().toInt();
        // The check gets the department code and whether it is a real department (not 0). A
        // refusal puts every selector back.
        if (!deptCheck(code, code != 0)) {
            restore();
            return;
        }
        scope_.dept = code;
        if (refreshChartCopy) refreshChartCopy();
    } else if (which == fund_) {
        scope_.fund = fund_->currentData().toString();
        // A new fund account refills the sub-account list, which also resets scope_.fundSub to its
        // first entry.
        fillSubs();
    } else if (which == fundSub_) {
        scope_.fundSub = fundSub_->currentData().toString();
    } else {
        scope_.from = from_->date();
        scope_.to = to_->date();
    }
    getdata();
    // A changed period leaves the cursor in the period: the clerk may go on to the other date.
    if (which != from_ && which != to_) grid_->setFocus();
    // The snapshot moves on only after a change went through.
    deptWas_ = dept_->currentIndex();
    fundWas_ = fund_->currentIndex();
    subWas_ = fundSub_->currentIndex();
    fromWas_ = from_->date();
    toWas_ = to_->date();
}

void Tinput4::periodEntered(QDateEdit* which)
{
    // editingFinished and dateChanged can both fire for the same date; once scope_ holds it, the
    // second call does nothing.
    if (which->date() == (which == from_ ? scope_.from : scope_.to)) return;
    selectorChanged(which);
}

bool Tinput4::rowChecks(db::Dataset& ds)
{
    // Rows posted while the book is being loaded are not checked.
    if (!loaded_) return true;
    const QString name = rowName(ds.field(QStringLiteral("SNo")).asInteger(), ds.field(QStringLiteral("Sub_No")).asInteger());
    const QString b = ds.field(QStringLiteral("BCode")).asString();
    const QString bh = ds.field(QStringLiteral("BHcode")).asString();
    const std::optional<chart::ChartRow> acc = chart::ChartReader::dataFolder(aaa_).account(b);
    if (acc) {
        // An account counts as having sub-accounts only when its flgD is 1 and at least one
        // hojokamoku row exists for it.
        const bool subs = acc->flgD == 1 &&
                          !aaa_.rows(QStringLiteral("SELECT 1 FROM hojokamoku WHERE kamoku_CD = ? LIMIT 1"), {b}).isEmpty();
        if (acc->flgD != 1 && !bh.isEmpty()) {
            ui::Prompt::show(name + kMsgNoSubAccountB, this);
            ds.field(QStringLiteral("BHcode")).clear();
        } else if (subs && aaa_.rows(QStringLiteral("SELECT 1 FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"), {b, bh})
                               .isEmpty()) {
            ui::Prompt::show(name + kMsgBadSubAccountB, this);
            ds.field(QStringLiteral("BHcode")).setValue(QStringLiteral("???"));
            return true;
        }
    }
    const int sno = ds.field(QStringLiteral("SNo")).asInteger();
    // The stored lines of this voucher are read from the journal, whose hizuke is ISO date text.
    const auto lines = aaa_.rows(QStringLiteral("SELECT hizuke FROM denpyou1 WHERE SNo = ? ORDER BY Sub_No"), {sno});
    const QDate first = lines.isEmpty() ? QDate() : QDate::fromString(lines.front()[0].toString(), Qt::ISODate);
    // Only a voucher with more than one stored line is checked. Its first line's date wins, and
    // the cursor is sent to the date column after the post has finished.
    if (lines.size() > 1 && first.isValid() && ds.field(QStringLiteral("hizuke")).asDate() != first) {
        ui::Prompt::show(name + kMsgSameDate, this);
        ds.field(QStringLiteral("hizuke")).setAsDate(first);
        QTimer::singleShot(0, this, [this] { moveTo(CDay); });
    }
    return true;
}

void Tinput4::moveTo(int column)
{
    grid_->setSelectedColumn(column);
    grid_->setFocus();
}

bool Tinput4::gridEnter()
{
    // With no rows, false is returned and no column step is taken.
    if (!rows_->isActive() || rows_->isEmpty()) return false;
    const int col = grid_->selectedColumn();
    switch (col) {
    case CB:
        chooseCounterpart();
        return true;
    case CBH: {
        const bool d = chart::ChartReader::dataFolder(aaa_).hasSubAccounts(rows_->field(QStringLiteral("BCode")).asString());
        // The sub-account picker opens only when the field is empty and the account has
        // sub-accounts; otherwise the cursor goes on to the income amount.
        if (rows_->field(QStringLiteral("BHcode")).asString().isEmpty() && d) pickHojoForB();
        else moveTo(CIn);
        return true;
    }
    case CT1: {
        const QString b = rows_->field(QStringLiteral("BCode")).asString();
        if (rows_->field(QStringLiteral("tekiyou1")).asString().isEmpty() && !b.isEmpty()) {
            // A filled Okingaku marks a payment, which puts the counterpart in CurLcode and the
            // fund in CurRcode. A receipt puts them the other way round.
            const bool payment = !rows_->field(QStringLiteral("Okingaku")).isNull();
            st_.CurLcode = payment ? b : scope_.fund;
            st_.CurRcode = payment ? scope_.fund : b;
            st_.CurBumonCode = QString::number(scope_.dept);
            st_.TekiyouChoice.clear();
            Ttekiyou dict(www_, hm_, st_, this);
            dict.exec();
            activateWindow();
            if (rows_->state() == db::Dataset::State::Browse) rows_->edit();
            // The chosen summary is cut to 40 bytes. If the choice is empty, tekiyou1 ends up
            // empty.
            rows_->field(QStringLiteral("tekiyou1")).setValue(text::LeftBytes(st_.TekiyouChoice, 40));
        }
        moveTo(CT2);
        return true;
    }
    case CT2:
        // From the last column the cursor wraps to the first.
        moveTo(CSNo);
        return true;
    default:
        moveTo(col + 1);
        return true;
    }
}

void Tinput4::chooseCounterpart()
{
    const QString typed = rows_->field(QStringLiteral("BCode")).asString().trimmed();
    QString code = typed;
    // A code of exactly five characters is taken as typed. Anything else opens the picker near the
    // typed text, or near the last counterpart when nothing was typed. Cancelling leaves the code
    // empty.
    if (typed.size() != 5) {
        masters::Tkamoku_SEL picker(www_, this);
        picker.Button1Click();
        picker.Table1.findNearest({typed.isEmpty() ? lastCounterpart_ : typed});
        picker.exec();
        activateWindow();
        code = picker.accepted() ? picker.Table1.value(QStringLiteral("code")).toString() : QString();
    }
    if (rows_->state() == db::Dataset::State::Browse) rows_->edit();
    rows_->field(QStringLiteral("BCode")).setValue(code.isEmpty() ? QVariant() : QVariant(code));
    if (!code.isEmpty()) lastCounterpart_ = code;
    const std::optional<chart::ChartRow> acc = chart::ChartReader::dataFolder(aaa_).account(code);
    // An unknown code, the empty one included, sends the cursor back to the counterpart column.
    if (!acc) {
        moveTo(CB);
        return;
    }
    // For department 0 the counterpart must have an anbunwari 合計 of exactly 1000. Otherwise it is
    // cleared and asked for again.
    if (scope_.dept == 0 &&
        aaa_.scalar(QStringLiteral("SELECT \"合計\" FROM anbunwari WHERE code = ?"), {code}).toLongLong() != 1000) {
        ui::Prompt::show(kMsgNotApportionedB, this);
        rows_->field(QStringLiteral("BCode")).clear();
        moveTo(CB);
        return;
    }
    if (acc->flgD == 1) {
        pickHojoForB();
        return;
    }
    // An account without sub-accounts goes straight to the amount: income when flgC is 1, payment
    // otherwise.
    moveTo(acc->flgC == 1 ? CIn : COut);
}

void Tinput4::pickHojoForB()
{
    const QString b = rows_->field(QStringLiteral("BCode")).asString();
    masters::Thojo_SEL picker(www_, this);
    // The picker is narrowed to the sub-accounts of the current account and starts on the first of
    // them.
    picker.Table1.setRange({b}, {b});
    picker.Table1.first();
    picker.exec();
    activateWindow();
    // A cancelled or empty picker leaves BHcode as it was.
    if (!picker.Table1.isEmpty() && picker.accepted()) {
        if (rows_->state() == db::Dataset::State::Browse) rows_->edit();
        rows_->field(QStringLiteral("BHcode")).setValue(picker.Table1.value(QStringLiteral("hojo_CD")).toString());
    }
    // The chart's side of the account, not the picker's answer, decides which amount column comes
    // next.
    moveTo(chart::ChartReader::dataFolder(aaa_).side(b) == 1 ? CIn : COut);
}

void Tinput4::helpClicked()
{
    // The manual opens only after OK.
    if (ui::Prompt::okCancel(kHelpQuestion, this)) openHelpDocument(hm_, QStringLiteral("Manual/genyokin_input.pdf"));
}

}  // namespace pel::journal
