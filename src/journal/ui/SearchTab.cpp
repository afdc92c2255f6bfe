/*
 * Builds and runs the 仕訳検索 tab: criteria fields and department, voucher kind and order choices sit
 * above a grid over the wdenpyo table in the www database, which JournalSearch fills. run copies
 * the fields into SearchCriteria, runs the search and rebuilds the grid through reopen. Rows
 * edited in the grid are posted to that table and are written only by confirm. run, a double-click
 * and chosenStands all settle pending edits or a changed voucher before moving on. Moving the
 * cursor sets the shared OpenDenpyoNo and the header's department, and chosenStands checks that
 * voucher against the journal before the entry tab opens it.
 */
#include "journal/ui/SearchTab.h"
#include "core/startup/Today.h"

#include "controls/FocusNav.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/SharedState.h"
#include "journal/SearchListReport.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/LineTabHelpers.h"
#include "masters/chart/ChartReader.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/report/Document.h"
#include "platform/report/ui/Preview.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::journal {

using db::Currency;

namespace {

// Text color for rows whose debit and credit amounts differ, or where only one of them is null;
// the grid also makes those rows read-only.
const QColor kCompound(Qt::blue);

// Formats an amount for the total labels, then trims surrounding spaces so padding does not widen
// the right-aligned label.
QString yen(Currency c)
{
    return text::Format(QStringLiteral("%20m"), {c.toDouble()}).trimmed();
}

}  // namespace

// ---- 仕訳検索 ---------------------------------------------------------------------------------

SearchTab::SearchTab(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st,
                     LineTabsHost& host, QWidget* parent)
    : QWidget(parent), aaa_(aaa), www_(www), hm_(hm), st_(st), host_(host), search_(aaa, www),
      rows_(new db::Dataset(www, this))
{
    auto* layout = new QVBoxLayout(this);
    // Every code, text, date and amount field sends its keys through eventFilter, so Enter moves
    // along the fields instead of going to the line edit.
    auto edit = [this](int width) {
        auto* e = new QLineEdit(this);
        e->setFixedWidth(width);
        e->installEventFilter(this);
        return e;
    };
    auto nameLabel = [this] {
        auto* l = new QLabel(this);
        l->setMinimumWidth(120);
        return l;
    };

    auto* row1 = new QHBoxLayout;
    QGroupBox* deptBox = radioPair(this, QStringLiteral("部門選択"), QStringLiteral("すべて"), QStringLiteral("部門別"),
                                   &all_, &perDept_);
    // Per-department is the default. run sends a department only while this button is checked, and
    // it sends the voucher department, not the combo's text.
    perDept_->setChecked(true);
    dept_ = new QComboBox(deptBox);
    // Each item keeps its department code as data, which enter and deptChoice find with findData.
    // Code 0 gets a fixed caption instead of its stored name.
    for (const core::Department& d : core::DepartmentReader(aaa_).all()) {
        const int code = d.code;
        dept_->addItem(code == 0 ? QStringLiteral(" 0 自動按分") : text::TrimSpaces(d.name), code);
    }
    deptBox->layout()->addWidget(dept_);
    row1->addWidget(deptBox);
    connect(all_, &QRadioButton::clicked, this, [this] { deptChoice(); });
    connect(perDept_, &QRadioButton::clicked, this, [this] { deptChoice(); });
    connect(dept_, &QComboBox::activated, this, [this] { deptChoice(); });
    row1->addWidget(new QLabel(QStringLiteral("伝票区分"), this));
    // The order of these items must match VoucherKind, because run casts the current index
    // straight to it.
    kind_ = new QComboBox(this);
    kind_->addItems({QStringLiteral("すべての伝票"), QStringLiteral("決算整理伝票のみ[*1]"),
                     QStringLiteral("未決済伝票のみ[*2]"), QStringLiteral("内部取引仕訳のみ")});
    row1->addWidget(kind_);
    row1->addWidget(radioPair(this, QStringLiteral("並び順"), QStringLiteral("伝票番号"), QStringLiteral("日付"),
                              &sortNumber_, &sortDate_));
    sortNumber_->setChecked(true);
    row1->addStretch();
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("科目 借方"), this));
    lcode_ = edit(60);
    row2->addWidget(lcode_);
    row2->addWidget(lname_ = nameLabel());
    row2->addWidget(new QLabel(QStringLiteral("貸方"), this));
    rcode_ = edit(60);
    row2->addWidget(rcode_);
    row2->addWidget(rname_ = nameLabel());
    row2->addWidget(new QLabel(QStringLiteral("補助科目"), this));
    lh_ = edit(40);
    row2->addWidget(lh_);
    row2->addWidget(lhname_ = nameLabel());
    rh_ = edit(40);
    row2->addWidget(rh_);
    row2->addWidget(rhname_ = nameLabel());
    row2->addStretch();
    layout->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("摘要名"), this));
    tekiyou_ = edit(200);
    row3->addWidget(tekiyou_);
    row3->addWidget(new QLabel(QStringLiteral("期間範囲"), this));
    from_ = edit(90);
    row3->addWidget(from_);
    row3->addWidget(new QLabel(QStringLiteral("から"), this));
    to_ = edit(90);
    row3->addWidget(to_);
    // A date is typed anew as a whole: arriving in it selects what it shows.
    for (QLineEdit* d : {from_, to_}) controls::selectOnEntry(d);
    row3->addWidget(new QLabel(QStringLiteral("まで"), this));
    row3->addWidget(new QLabel(QStringLiteral("金額範囲"), this));
    lower_ = edit(100);
    row3->addWidget(lower_);
    row3->addWidget(new QLabel(QStringLiteral("から"), this));
    upper_ = edit(100);
    row3->addWidget(upper_);
    row3->addWidget(new QLabel(QStringLiteral("まで"), this));
    row3->addStretch();
    layout->addLayout(row3);

    auto* row4 = new QHBoxLayout;
    // Buttons are kept in buttons_ so that button() can find them by caption. Every caption looked
    // up elsewhere must match one of these exactly.
    auto addButton = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        row4->addWidget(b);
        buttons_.push_back(b);
        return b;
    };
    addButton(QStringLiteral("検索実行"), [this] { run(); });
    // Stays disabled until a row is posted. afterPost enables it, and confirm disables it again
    // after a write or a conflict.
    addButton(QStringLiteral("変更を確定"), [this] { confirm(); })->setEnabled(false);
    addButton(QStringLiteral("印　刷"), [this] { print(); });
    addButton(QStringLiteral("エクセル出力"), [this] { controls::GridToExcel(grid_); });
    row4->addWidget(helpLabel(this, hm_, QStringLiteral("仕訳検索について"), QStringLiteral("shiwake_search.pdf")));
    row4->addStretch();
    layout->addLayout(row4);

    grid_ = new controls::TLibGrid(this);
    // The three fixed columns are the first three that reopen adds: voucher number, branch number
    // and date.
    grid_->setFixedCols(3);
    grid_->setEnterMode(controls::TLibGrid::EnterMode::NextRow);
    layout->addWidget(grid_, 1);
    auto* totals = new QHBoxLayout;
    auto total = [&](const QString& caption) {
        totals->addWidget(new QLabel(caption, this));
        auto* l = new QLabel(this);
        l->setMinimumWidth(140);
        l->setAlignment(Qt::AlignRight);
        totals->addWidget(l);
        return l;
    };
    count_ = total(QStringLiteral("件数"));
    debit_ = total(QStringLiteral("借方合計"));
    credit_ = total(QStringLiteral("貸方合計"));
    totals->addStretch();
    layout->addLayout(totals);

    // A changed row is marked and its credit amount follows the debit; rows are never added or
    // deleted here.
    rows_->beforeInsert = [](db::Dataset&) { return false; };
    rows_->beforeDelete = [](db::Dataset&) { return false; };
    // Copying the debit amount into the credit amount keeps the row editable afterwards, because
    // RowReadOnly compares the two.
    rows_->beforePost = [](db::Dataset& ds) {
        ds.field(QStringLiteral("Rkingaku")).setValue(ds.field(QStringLiteral("Lkingaku")).value());
        ds.field(QStringLiteral("chkmdy")).setAsBoolean(true);
        return true;
    };
    connect(rows_, &db::Dataset::afterPost, this, [this] {
        if (QPushButton* b = button(QStringLiteral("変更を確定"))) b->setEnabled(true);
    });
    // A row with 1,000 on the debit side and 600 on the credit side, or with only one amount null,
    // cannot be edited here, and OnGetCellParams paints it in kCompound.
    grid_->RowReadOnly = [](const controls::GridRow& r) {
        return Currency::fromDouble(r.value(QStringLiteral("Lkingaku")).toDouble()) !=
                   Currency::fromDouble(r.value(QStringLiteral("Rkingaku")).toDouble()) ||
               r.value(QStringLiteral("Lkingaku")).isNull() != r.value(QStringLiteral("Rkingaku")).isNull();
    };
    grid_->OnGetCellParams = [this](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        if (grid_->RowReadOnly(r)) p.foreground = kCompound;
    };
    grid_->OnEnter = [this](controls::TLibGrid&) { return gridEnter(); };
    connect(rows_, &db::Dataset::afterScroll, this, [this] { lineChosen(); });
    // Unsaved edits must be confirmed first, and a refused write or a conflict keeps the entry tab
    // closed. lineChosen runs again so the shared voucher number matches the current row when the
    // entry tab opens.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        if (!rows_->isActive() || rows_->isEmpty()) return;
        if (!confirm()) return;
        lineChosen();
        host_.openEntry();
    });
    // The period runs from KisyuDate to today by default. It is written as yyyy/MM/dd, which run's
    // date parser accepts.
    from_->setText(st_.KisyuDate.toString(QStringLiteral("yyyy/MM/dd")));
    to_->setText(core::today().toString(QStringLiteral("yyyy/MM/dd")));
}

SearchTab::~SearchTab()
{
    // Detaches the grid so that it no longer holds rows_ while the child objects are destroyed.
    grid_->setDataset(nullptr);
}

QPushButton* SearchTab::button(const QString& caption) const
{
    // Searches the buttons by caption in a linear pass and returns null when no button has that
    // text.
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

QLineEdit* SearchTab::field(const QString& name) const
{
    // names and fields are parallel lists, so each index must name the same field in both. An
    // unknown name gives null.
    static const QStringList names = {"Lcode", "Rcode", "LHcode", "RHcode", "tekiyou", "from", "to", "lower", "upper"};
    QLineEdit* const fields[] = {lcode_, rcode_, lh_, rh_, tekiyou_, from_, to_, lower_, upper_};
    const int i = names.indexOf(name);
    return i < 0 ? nullptr : fields[i];
}

QLabel* SearchTab::nameOf(const QString& codeField) const
{
    static const QStringList names = {"Lcode", "Rcode", "LHcode", "RHcode"};
    QLabel* const labels[] = {lname_, rname_, lhname_, rhname_};
    const int i = names.indexOf(codeField);
    return i < 0 ? nullptr : labels[i];
}

void SearchTab::enter()
{
    // Shows the department combo only while per-department is chosen. Selects the voucher's
    // department when the combo has it, and makes the grid read-only while LockFlg is 1.
    all_->isChecked() ? dept_->hide() : dept_->show();
    const int i = dept_->findData(host_.voucherDept());
    if (i >= 0) dept_->setCurrentIndex(i);
    grid_->setReadOnly(st_.LockFlg == 1);
}

void SearchTab::deptChoice()
{
    dept_->setVisible(perDept_->isChecked());
    const int code = dept_->currentData().toInt();
    // A code that the department table knows must pass the host's check, with inputOnly set for
    // every code except 0. On a refusal the voucher's department is put back in the combo and left
    // unchanged. A code that is not in the table is set without the check.
    if (core::DepartmentReader(aaa_).contains(code) && !host_.deptCheck(code, code != 0)) {
        const int i = dept_->findData(host_.voucherDept());
        if (i >= 0) dept_->setCurrentIndex(i);
        return;
    }
    host_.setVoucherDept(code);
}

bool SearchTab::eventFilter(QObject* watched, QEvent* e)
{
    auto* f = qobject_cast<QLineEdit*>(watched);
    // Only Return and Enter in a watched line edit are handled, and they are consumed so the line
    // edit never receives them. Other events pass on.
    if (f && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            fieldEnter(f);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void SearchTab::fieldEnter(QLineEdit* f)
{
    // Enter leads from the start date to the end date, then the debit code, credit code,
    // description and lower amount. The debit sub-account leads to the credit one and then to the
    // description. Code fields first resolve their code.
    if (f == lcode_ || f == rcode_) accountEnter(f == lcode_);
    else if (f == lh_ || f == rh_ || f == upper_) subAccountEnter(f != rh_);
    else if (f == tekiyou_) lower_->setFocus();
    else if (f == lower_) upper_->setFocus();
    else if (f == from_) to_->setFocus();
    else if (f == to_) lcode_->setFocus();
}

void SearchTab::accountEnter(bool debit)
{
    QLineEdit* code = debit ? lcode_ : rcode_;
    QLabel* name = debit ? lname_ : rname_;
    const QString typed = code->text().trimmed();
    // A five-character code is looked up directly in the working copy of the chart. Any other
    // non-empty text opens the account picker, positioned at the nearest code to what was typed.
    if (typed.size() == 5) {
        const std::optional<chart::ChartRow> account = chart::ChartReader::workCopy(www_).account(typed);
        if (!account) {
            name->setText(QStringLiteral("該当なし"));
            // Returns before focus moves, so the cursor stays on the unknown code to be corrected.
            return;
        }
        name->setText(text::TrimSpaces(account->name));
    } else if (!typed.isEmpty()) {
        masters::Tkamoku_SEL picker(www_, this);
        picker.Button1Click();
        picker.Table1.findNearest({typed});
        picker.exec();
        if (picker.accepted()) {
            code->setText(picker.Table1.value(QStringLiteral("code")).toString());
            name->setText(text::TrimSpaces(picker.Table1.value(QStringLiteral("科目名")).toString()));
        }
        // Gives this window back its activation after the modal picker closes, whether or not a
        // code was chosen.
        activateWindow();
    } else {
        name->clear();
    }
    (debit ? rcode_ : tekiyou_)->setFocus();
}

void SearchTab::subAccountEnter(bool debit)
{
    QLineEdit* code = debit ? lh_ : rh_;
    QLabel* name = debit ? lhname_ : rhname_;
    // A non-empty sub-account code always opens the picker rather than a direct lookup. When an
    // account code is filled in beside it, the picker's range is bounded to that account.
    if (!code->text().trimmed().isEmpty()) {
        masters::Thojo_SEL picker(www_, this);
        const QString account = (debit ? lcode_ : rcode_)->text().trimmed();
        if (!account.isEmpty()) picker.Table1.setRange({account}, {account});
        picker.Table1.first();
        picker.exec();
        // Nothing is copied when the picker was cancelled or the range held no sub-account.
        if (picker.accepted() && !picker.Table1.isEmpty()) {
            code->setText(picker.Table1.value(QStringLiteral("hojo_CD")).toString());
            name->setText(text::TrimSpaces(picker.Table1.value(QStringLiteral("補助科目名")).toString()));
        }
        activateWindow();
    } else {
        name->clear();
    }
    (debit ? rh_ : tekiyou_)->setFocus();
}

void SearchTab::run()
{
    // Pending grid edits are settled first. A refused write or a conflict stops the new search, so
    // the shown result is not replaced.
    if (!confirm()) return;
    QPushButton* runButton = button(QStringLiteral("検索実行"));
    runButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SearchCriteria c;
    c.debitCode = lcode_->text();
    c.creditCode = rcode_->text();
    c.debitSub = lh_->text();
    c.creditSub = rh_->text();
    c.description = tekiyou_->text();
    // The department sent is the voucher department that deptChoice set, not a value read from the
    // combo.
    if (perDept_->isChecked()) c.dept = host_.voucherDept();
    c.lowerAmount = lower_->text();
    c.upperAmount = upper_->text();
    // Accepts year/month/day with or without leading zeros, then ISO dates. Text that fits neither
    // gives an invalid date.
    auto date = [](const QString& t) {
        QDate d = QDate::fromString(t.trimmed(), QStringLiteral("yyyy/M/d"));
        return d.isValid() ? d : QDate::fromString(t.trimmed(), Qt::ISODate);
    };
    c.from = date(from_->text());
    c.to = date(to_->text());
    c.kind = VoucherKind(kind_->currentIndex());
    QString error;
    // The error text is kept and shown only after the cursor and button are restored. On an error
    // the grid is not reopened and keeps the previous result.
    try {
        search_.run(c);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The button and the cursor come back whatever happened.
    QApplication::restoreOverrideCursor();
    runButton->setEnabled(true);
    if (!error.isEmpty()) {
        ui::Prompt::error(error, this);
        return;
    }
    // The grid is rebuilt over the new result and moved to its last row, and through afterScroll
    // that row's voucher is chosen.
    reopen();
    rows_->last();
}

void SearchTab::reopen()
{
    // The grid is detached and its columns cleared before the dataset closes, so it is not bound
    // to rows_ while the table and index change.
    grid_->setDataset(nullptr);
    grid_->clearColumns();
    rows_->close();
    rows_->setTableName(QStringLiteral("wdenpyo"));
    // Date order uses the hizuke index. For voucher number order, an empty index name is passed.
    rows_->setIndexName(sortDate_->isChecked() ? QStringLiteral("hizuke") : QString());
    rows_->open();
    auto col = [this](const char* field, const QString& title, int width, bool readOnly = false,
                      const QString& format = {}) {
        controls::GridColumn& c = grid_->addColumn(QString::fromLatin1(field), title, width);
        c.readOnly = readOnly;
        c.format = format;
        return &c;
    };
    col("SNo", QStringLiteral("伝票番号"), 7, true);
    col("Sub_No", QStringLiteral("枝番"), 4, true);
    col("hizuke", QStringLiteral("日付"), 10, true)->alignment = Qt::AlignCenter;
    col("FlgU", QStringLiteral("*1"), 2);
    col("FlgV", QStringLiteral("*2"), 2);
    col("Lkingaku", QStringLiteral("借方金額"), 12, false, QStringLiteral("#,#"));
    // The credit amount is read-only because beforePost copies the debit amount into it.
    col("Rkingaku", QStringLiteral("貸方金額"), 12, true, QStringLiteral("#,#"));
    col("LflgS", QStringLiteral("税"), 3);
    col("Lcode", QStringLiteral("借方"), 6);
    col("Lkamokumei", QStringLiteral("借方科目名"), 14, true);
    col("LHcode", QStringLiteral("補助"), 4);
    col("LHkamokumei", QStringLiteral("借方補助科目"), 12, true);
    col("RflgS", QStringLiteral("税"), 3);
    col("Rcode", QStringLiteral("貸方"), 6);
    col("Rkamokumei", QStringLiteral("貸方科目名"), 14, true);
    col("RHcode", QStringLiteral("補助"), 4);
    col("RHkamokumei", QStringLiteral("貸方補助科目"), 12, true);
    col("tekiyou1", QStringLiteral("摘要名１"), 20);
    col("tekiyou2", QStringLiteral("摘要名２"), 20);
    col("FlgW", QStringLiteral("内取"), 4);
    // The department column is shown only when HeadPM1 is 0.
    col("FlgT", QStringLiteral("部門"), 4)->visible = st_.HeadPM1 == 0;
    grid_->setDataset(rows_);
    grid_->setReadOnly(st_.LockFlg == 1);
    // The totals come from search_.totals(), not from summing the grid's rows.
    showTotals();
}

void SearchTab::showTotals()
{
    const SearchTotals t = search_.totals();
    count_->setText(QString::number(t.count));
    debit_->setText(yen(t.debit));
    credit_->setText(yen(t.credit));
}

bool SearchTab::gridEnter()
{
    // Only Enter in a code column of a row being edited does extra work. That path, and every
    // other case except a failed post, returns false.
    if (!rows_->isActive() || rows_->isEmpty()) return false;
    const controls::GridColumn& c = grid_->gridColumn(grid_->selectedColumn());
    static const QStringList codes = {"Lcode", "Rcode", "LHcode", "RHcode"};
    if (!codes.contains(c.field)) return false;
    const auto state = rows_->state();
    if (state != db::Dataset::State::Edit && state != db::Dataset::State::Insert) return false;
    // The row's keys are read before posting, because the refresh that follows can move the
    // cursor. locate then brings it back to the same voucher and branch.
    const int sno = rows_->field(QStringLiteral("SNo")).asInteger();
    const int sub = rows_->field(QStringLiteral("Sub_No")).asInteger();
    // When the post fails, true is returned and no name is looked up.
    if (!grid_->postEdits()) return true;
    // Asks the search to fill the name for the edited code field of this voucher and branch; the
    // refresh then shows it.
    search_.lookupName(sno, sub, c.field);
    grid_->refresh();
    rows_->locate(QStringLiteral("SNo;Sub_No"), {sno, sub});
    return false;
}

bool SearchTab::confirm()
{
    // An open cell edit is posted first, so it is in the rows before pending is asked.
    if (rows_->isActive()) grid_->postEdits();
    if (!search_.pending()) return true;
    // Answering No leaves the changes unwritten and lets the caller continue.
    if (!ui::Prompt::yesNo(kMsgSaveChanges, this, ui::Icon::Warning)) return true;
    ConfirmResult result;
    try {
        result = search_.confirm();
    } catch (const std::exception& e) {
        // An exception from the write is treated as a refusal, carrying its message.
        result = {ConfirmResult::Outcome::Refused, QString::fromUtf8(e.what())};
    }
    switch (result.outcome) {
    case ConfirmResult::Outcome::Refused:
        ui::Prompt::error(result.message, this);
        return false;
    case ConfirmResult::Outcome::Conflict:
        // The rest is written and the result searched again: the clerk sees the journal as it
        // now is before the command that confirmed goes on.
        ui::Prompt::show(result.message, this);
        reopen();
        rows_->last();
        if (QPushButton* b = button(QStringLiteral("変更を確定"))) b->setEnabled(false);
        return false;
    case ConfirmResult::Outcome::Written:
        break;
    }
    // After a write the button stays off until another row is posted, and the grid is refreshed
    // and moved to its last row.
    if (QPushButton* b = button(QStringLiteral("変更を確定"))) b->setEnabled(false);
    grid_->refresh();
    rows_->last();
    return true;
}

void SearchTab::print()
{
    // Does nothing until a search has run. An open cell edit is posted so that the report, built
    // from the www database, includes it.
    if (!search_.hasRun()) return;
    grid_->postEdits();
    report::Document doc;
    QString error;
    // The report follows the grid's order. When it cannot be built, the reason is shown and
    // nothing is previewed.
    if (!prepareSearchList(www_, sortDate_->isChecked(), doc, &error)) {
        ui::Prompt::show(error, this);
        return;
    }
    // When a preview hook is set, it receives the document in place of the preview dialog.
    if (preview) {
        preview(doc);
        return;
    }
    report::Preview p(doc, QStringLiteral("Input3"), this);
    p.exec();
}

bool SearchTab::chosenStands()
{
    // There is nothing to check when no search has run or the result is closed or empty.
    if (!search_.hasRun() || !rows_->isActive() || rows_->isEmpty()) return true;
    const int sno = rows_->field(QStringLiteral("SNo")).asInteger();
    if (st_.OpenDenpyoNo != QString::number(sno)) return true;  // not a line of this result
    // Compares the current row's voucher and branch with the journal as it is now. On any change
    // the message is shown, the same criteria are searched again and the grid is rebuilt, and
    // false keeps the entry tab from opening.
    const ShownVoucher since = search_.shownSince(sno, rows_->field(QStringLiteral("Sub_No")).asInteger());
    if (since == ShownVoucher::Same) return true;
    ui::Prompt::show(shownVoucherMessage(since, sno), this);
    try {
        search_.run(search_.criteria());
    } catch (const std::exception& e) {
        // A repeat search that fails shows its error and still returns false.
        ui::Prompt::error(QString::fromUtf8(e.what()), this);
        return false;
    }
    reopen();
    rows_->last();
    return false;
}

void SearchTab::lineChosen()
{
    if (!rows_->isActive() || rows_->isEmpty()) return;
    // Runs on every cursor move, so the shared voucher number follows the current row and the
    // header's department follows its FlgT.
    st_.OpenDenpyoNo = rows_->field(QStringLiteral("SNo")).asString();
    host_.selectDept(rows_->field(QStringLiteral("FlgT")).asInteger());
}

}  // namespace pel::journal
