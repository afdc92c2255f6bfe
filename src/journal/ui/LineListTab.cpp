/*
 * Shows journal lines in a read-only grid, either narrowed to the header's day or ordered by
 * voucher number or date over every day. open() builds the query through lineListQuery and, in the
 * same read, notes the vouchers the list covers, so that chosenStands can later tell a voucher
 * changed or deleted since from one that stands. Each row move publishes the row's voucher number
 * to OpenDenpyoNo and its FlgT to the host. A click copies the row's date to the header, and a
 * double click opens the entry screen on the row's voucher.
 */
#include "journal/ui/LineListTab.h"

#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/dm/SharedState.h"
#include "journal/ShownVoucher.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/LineTabHelpers.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::journal {

namespace {

const QColor kDebitHeading(Qt::yellow);
const QColor kCreditHeading(Qt::green);

// Returns the first child button whose caption matches exactly, or null when there is none.
QPushButton* findButton(const QWidget* w, const QString& caption)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

}  // namespace

// ---- 仕訳一覧表 ---------------------------------------------------------------------------------

LineListTab::LineListTab(db::Database& aaa, db::Database& hm, core::SharedState& st, LineTabsHost& host,
                         QWidget* parent)
    : QWidget(parent), aaa_(aaa), hm_(hm), st_(st), host_(host), list_(new db::Dataset(aaa, this))
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(radioPair(this, QStringLiteral("すべての一覧表"), QStringLiteral("伝票番号"), QStringLiteral("日　付"),
                             &byNumber_, &byDate_));
    connect(byNumber_, &QRadioButton::clicked, this, [this] { order(LineOrder::Number); });
    connect(byDate_, &QRadioButton::clicked, this, [this] { order(LineOrder::Date); });
    auto* todayButton = new QPushButton(QStringLiteral("当日絞込"), this);
    connect(todayButton, &QPushButton::clicked, this, [this] { today(); });
    bar->addWidget(todayButton);
    auto* excel = new QPushButton(QStringLiteral("エクセル出力"), this);
    connect(excel, &QPushButton::clicked, this, [this] { controls::GridToExcel(grid_); });
    bar->addWidget(excel);
    bar->addWidget(helpLabel(this, hm_, QStringLiteral("仕訳一覧表及び仕訳検索について"), QStringLiteral("shiwake_list.pdf")));
    bar->addStretch();
    layout->addLayout(bar);

    grid_ = new controls::TLibGrid(this);
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    layout->addWidget(grid_, 1);
    // Adds one column bound to the named dataset field; the format and the heading colour default
    // to empty.
    auto col = [this](const char* field, const QString& title, int width, const QString& format = {},
                      QColor heading = {}) {
        controls::GridColumn& c = grid_->addColumn(QString::fromLatin1(field), title, width);
        c.format = format;
        c.titleColor = heading;
    };
    col("SNo", QStringLiteral("伝票番号"), 8);
    col("Sub_No", QStringLiteral("枝番"), 4);
    col("hizuke", QStringLiteral("日付"), 9, QStringLiteral("yy/mm/dd"));
    col("Lcode", QStringLiteral("コード"), 6, {}, kDebitHeading);
    col("Lkamokumei", QStringLiteral("借方科目名"), 16, {}, kDebitHeading);
    col("Lkingaku", QStringLiteral("借方金額"), 12, QStringLiteral("#,#"), kDebitHeading);
    col("Rcode", QStringLiteral("コード"), 6, {}, kCreditHeading);
    col("Rkamokumei", QStringLiteral("貸方科目名"), 16, {}, kCreditHeading);
    col("Rkingaku", QStringLiteral("貸方金額"), 12, QStringLiteral("#,#"), kCreditHeading);
    col("tekiyou1", QStringLiteral("摘要名１"), 24);
    col("tekiyou2", QStringLiteral("摘要名２"), 24);
    col("LHcode", QStringLiteral("補助"), 4, {}, kDebitHeading);
    col("LHkamokumei", QStringLiteral("借方補助科目"), 14, {}, kDebitHeading);
    col("RHcode", QStringLiteral("補助"), 4, {}, kCreditHeading);
    col("RHkamokumei", QStringLiteral("貸方補助科目"), 14, {}, kCreditHeading);
    grid_->setDataset(list_);
    // Every row move, not only a click, re-chooses the voucher and department, so the shared state
    // follows the cursor.
    connect(list_, &db::Dataset::afterScroll, this, [this] { lineChosen(); });
    connect(grid_, &QAbstractItemView::clicked, this, [this] {
        if (list_->isActive() && !list_->isEmpty()) host_.setHeaderDate(list_->field(QStringLiteral("hizuke")).asDate());
    });
    // The row's voucher and department are set again after confirmSearch and before openEntry, so
    // the entry screen opens on the row that was double-clicked.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        if (!list_->isActive() || list_->isEmpty()) return;
        host_.confirmSearch();
        lineChosen();
        host_.openEntry();
    });
}

LineListTab::~LineListTab()
{
    // The grid is detached from the dataset while both child widgets still exist.
    grid_->setDataset(nullptr);
}

QPushButton* LineListTab::button(const QString& caption) const
{
    return findButton(this, caption);
}

std::optional<int> LineListTab::deptFilter() const
{
    // A department filter is passed only when HeadPM1 is 1; otherwise the query gets nullopt.
    if (st_.HeadPM1 != 1) return std::nullopt;
    return host_.voucherDept();
}

void LineListTab::open(LineOrder o, const QDate& day)
{
    const LineQuery q = lineListQuery(o, deptFilter(), day);
    list_->close();
    // The distinct-voucher query wraps the list's own SQL and parameters, so the noted set matches
    // the shown rows exactly. For example, a list showing lines of vouchers 12 and 15 notes {12,
    // 15}.
    list_->setSql(q.sql, q.params);
    // The deletions noted in the read that reads the list: opening a line's voucher later tells
    // a voucher deleted since from one that stands.
    db::Transaction read(aaa_, db::Transaction::Mode::Deferred);
    std::set<int> vouchers;
    for (const QVariantList& r : aaa_.rows(QStringLiteral("SELECT DISTINCT SNo FROM (%1)").arg(q.sql), q.params))
        vouchers.insert(r.value(0).toInt());
    read_ = noteListRead(aaa_, vouchers);
    list_->open();
    read.commit();
    shownOrder_ = o;
    shownDay_ = day;
}

void LineListTab::enter()
{
    // A voucher chosen on an earlier visit is forgotten on entering the tab.
    st_.OpenDenpyoNo.clear();
    // An unordered or closed list is always rebuilt for the header's day.
    if (!ordered_ || !list_->isActive()) today();
    // The ordered list is kept, but as the year now is: the deletions noted with it must be those
    // of the lines it shows.
    else if (read_.mark.isEmpty() || aaa_.stateMark() != read_.mark) reread();
    grid_->setFocus();
}

void LineListTab::today()
{
    bool numbers = false;
    const QDate day = host_.headerDate(&numbers);
    // A day that does not exist lists nothing rather than failing.
    open(LineOrder::Number, day.isValid() ? day : QDate(1, 1, 1));
    ordered_ = false;
    // Auto-exclusive radio buttons cannot be unchecked while exclusive, so exclusivity is dropped
    // for the uncheck and then restored, leaving neither button checked.
    for (QRadioButton* r : {byNumber_, byDate_}) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    list_->first();
}

void LineListTab::order(LineOrder o)
{
    bool numbers = false;
    const QDate day = host_.headerDate(&numbers);
    // Ordering is refused while the header's fields do not read as numbers, and the list is then
    // left as it was.
    if (!numbers) {
        ui::Prompt::error(QStringLiteral("[エラー] ") + kMsgNotInteger.arg(QString()), this);
        return;
    }
    // The current line's voucher and branch numbers are kept so that the cursor can return to it
    // after the reopen.
    QVariantList at;
    if (list_->isActive() && !list_->isEmpty())
        at = {list_->field(QStringLiteral("SNo")).value(), list_->field(QStringLiteral("Sub_No")).value()};
    open(o, {});
    ordered_ = true;
    (o == LineOrder::Number ? byNumber_ : byDate_)->setChecked(true);
    if (list_->isEmpty()) return;
    if (!at.isEmpty() && list_->locate(QStringLiteral("SNo;Sub_No"), at)) return;
    if (day.isValid() && list_->locate(QStringLiteral("hizuke"), {day.toString(Qt::ISODate)})) return;
    list_->last();
}

void LineListTab::closeList()
{
    list_->close();
    // Clearing ordered_ makes the next enter() rebuild the day list instead of rereading this one.
    ordered_ = false;
}

bool LineListTab::chosenStands()
{
    // Returns true when nothing is chosen, when OpenDenpyoNo is not this row's voucher, or when
    // the voucher is unchanged since the list was read; otherwise it shows the reason, rereads the
    // list and returns false.
    if (!list_->isActive() || list_->isEmpty()) return true;
    auto field = [this](const char* name) { return list_->field(QString::fromLatin1(name)); };
    const int sno = field("SNo").asInteger();
    if (st_.OpenDenpyoNo != QString::number(sno)) return true;  // not a line of this list
    const ShownVoucher since = shownVoucherSince(aaa_, sno, true, read_);
    if (since == ShownVoucher::Same) return true;
    ui::Prompt::show(shownVoucherMessage(since, sno), this);
    reread();
    return false;
}

void LineListTab::reread()
{
    QVariantList at;
    if (list_->isActive() && !list_->isEmpty())
        at = {list_->field(QStringLiteral("SNo")).value(), list_->field(QStringLiteral("Sub_No")).value()};
    // The list is reopened with the order and day last shown; the cursor goes to row one when the
    // kept line is gone or no row was current.
    open(shownOrder_, shownDay_);
    if (!list_->isEmpty() && (at.isEmpty() || !list_->locate(QStringLiteral("SNo;Sub_No"), at))) list_->first();
}

void LineListTab::lineChosen()
{
    if (!list_->isActive() || list_->isEmpty()) return;
    st_.OpenDenpyoNo = list_->field(QStringLiteral("SNo")).asString();
    // The row's FlgT value is handed to the host's selectDept.
    host_.selectDept(list_->field(QStringLiteral("FlgT")).asInteger());
}

}  // namespace pel::journal
