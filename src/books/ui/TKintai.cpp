/*
 * Attendance and wage dialog for one department over the current period. 収支取込 runs importIncome
 * and fixes the key of department, period start and period end; every later command works on that
 * key. 時間数取込 reads hours from a CSV file, and 時給＆賃金計算 calculates from the typed adjustment. Each
 * command detaches the grids and closes their datasets before the tables are written, and runs
 * inside attempt so a failure shows a message. It then reopens the ledger from CKojin and
 * refreshes the CCalc figures. A view-only login or a locked year disables the commands and all
 * editing.
 */
#include "books/ui/TKintai.h"

#include "controls/TLibGrid.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::books {

TKintai::TKintai(QWidget* parent) : QDialog(parent)
{
    auto& dm = core::DM();
    const auto& st = dm.state();
    // Either flag makes the screen read-only. The buttons are disabled here, and each command also
    // returns early on its own.
    viewOnly_ = st.MirudakeFlg == 1 || st.LockFlg == 1;
    setWindowTitle(QStringLiteral("勤　　怠　　管　　理"));
    auto* lay = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("勤　　怠　　管　　理"), this);
    lay->addWidget(heading);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("部門"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setMaximumWidth(80);
    top->addWidget(Edit1);
    PeriodStart = new QLineEdit(this);
    PeriodEnd = new QLineEdit(this);
    for (auto* e : {PeriodStart, PeriodEnd}) {
        e->setReadOnly(true);
        e->setMaximumWidth(110);
    }
    top->addWidget(new QLabel(QStringLiteral("期間"), this));
    top->addWidget(PeriodStart);
    top->addWidget(new QLabel(QStringLiteral("～"), this));
    top->addWidget(PeriodEnd);
    BtnIncome = new QPushButton(QStringLiteral("収支取込"), this);
    BtnHours = new QPushButton(QStringLiteral("時間数取込"), this);
    BtnCalc = new QPushButton(QStringLiteral("時給＆賃金計算"), this);
    for (auto* b : {BtnIncome, BtnHours, BtnCalc}) {
        b->setEnabled(!viewOnly_);
        top->addWidget(b);
    }
    auto* enter = new QGroupBox(QStringLiteral("エンターキー"), this);
    auto* el = new QHBoxLayout(enter);
    EnterRight = new QRadioButton(QStringLiteral("横"), enter);
    EnterDown = new QRadioButton(QStringLiteral("縦"), enter);
    EnterDown->setChecked(true);
    el->addWidget(EnterRight);
    el->addWidget(EnterDown);
    top->addWidget(enter);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    top->addWidget(close);
    lay->addLayout(top);

    // The rate calculation of the period and department.
    auto* panel = new QGridLayout;
    // One caption and one field for each CCalc column, in display order; showCalc matches the
    // fields to CCalc by these names.
    const std::pair<const char*, const char*> fields[] = {
        {"syunyu", "借方合計"}, {"sisyutu", "貸方合計"}, {"sagaku", "収益"},     {"jikan", "総時間数"},
        {"tanka0", "計算時給"}, {"tanka", "(10円未満切捨)"}, {"cyosei", "時給調整"}, {"tanka2", "実時給"},
        {"yobi1", "賃金総額"},  {"yobi2", "差額積立"}};
    int col = 0;
    for (const auto& [field, caption] : fields) {
        auto* e = new QLineEdit(this);
        e->setAlignment(Qt::AlignRight);
        // Only cyosei can be typed into, and not even that when view-only. Its field is kept in
        // Cyosei for calculate and showCalc.
        const bool typed = QLatin1String(field) == QLatin1String("cyosei");
        e->setReadOnly(!typed || viewOnly_);
        if (typed) Cyosei = e;
        calc_ << qMakePair(QString::fromLatin1(field), e);
        panel->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, col);
        panel->addWidget(e, 1, col);
        ++col;
    }
    lay->addLayout(panel);

    PageControl1 = new QTabWidget(this);
    // Both datasets read from AAA, the same database that the import and the calculation write.
    income_ = new pel::db::Dataset(dm.AAA(), this);
    ledger_ = new pel::db::Dataset(dm.AAA(), this);
    GridIncome = new pel::controls::TLibGrid(this);
    GridIncome->setReadOnly(true);
    GridIncome->addColumn(QStringLiteral("SNo"), QStringLiteral("SNo"), 5);
    GridIncome->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 24);
    GridIncome->addColumn(QStringLiteral("借方"), QStringLiteral("借方"), 12, QStringLiteral("#,0"));
    GridIncome->addColumn(QStringLiteral("貸方"), QStringLiteral("貸方"), 12, QStringLiteral("#,0"));
    PageControl1->addTab(GridIncome, QStringLiteral("収支"));

    GridLedger = new pel::controls::TLibGrid(this);
    GridLedger->AllowInsert = false;
    GridLedger->AllowDelete = false;
    const std::tuple<const char*, const char*, bool> cols[] = {
        {"ID", "ID", false},         {"name", "名前", false},       {"bumon", "部門", false},
        {"bumon2", "部門名", false}, {"kainiti", "開日", false},    {"kinniti", "勤日", false},
        {"jikan", "時間数", false},  {"kikan1", "期間１", false},   {"kikan2", "期間２", false},
        {"tanka2", "時給単価", false}, {"chingin", "賃金(円未満切捨)", false}, {"teate", "手当", true},
        {"kei1", "支給計", false},   {"tumikin", "積立金", true},   {"koujo", "その他控除", true},
        {"kei2", "控除額計", false}, {"goukei", "差引支払額", false}};
    // Only teate, tumikin and koujo stay editable; every other ledger column is read-only in the
    // grid.
    for (const auto& [field, caption, typed] : cols)
        GridLedger->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 10).readOnly = !typed;
    GridLedger->setReadOnly(viewOnly_);
    // Enter moves down by default, which matches the 縦 button checked above.
    GridLedger->setEnterMode(pel::controls::TLibGrid::EnterMode::NextRow);
    PageControl1->addTab(GridLedger, QStringLiteral("賃金台帳"));
    lay->addWidget(PageControl1, 1);

    // typed_ watches the ledger grid for unsaved edits; its write posts them, and done asks it to
    // settle them before closing.
    typed_.watch(GridLedger);
    typed_.write = [this] { return GridLedger->postEdits(); };

    connect(EnterRight, &QRadioButton::toggled, this, [this](bool right) {
        GridLedger->setEnterMode(right ? pel::controls::TLibGrid::EnterMode::NextColumnThenRow
                                       : pel::controls::TLibGrid::EnterMode::NextRow);
    });
    // Double-clicking a cell of kainiti, teate, tumikin or koujo copies that column's value in the
    // current row to the ledger rows of the key.
    connect(GridLedger, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString f = GridLedger->gridColumn(i.column()).field;
        if (f == QLatin1String("kainiti") || f == QLatin1String("teate") || f == QLatin1String("tumikin") ||
            f == QLatin1String("koujo"))
            fillDownColumn(f);
    });
    connect(BtnIncome, &QPushButton::clicked, this, &TKintai::income);
    connect(BtnHours, &QPushButton::clicked, this, &TKintai::hours);
    connect(BtnCalc, &QPushButton::clicked, this, &TKintai::calculate);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Opening: the tables are created when missing (not for a view-only login or a locked year,
    // where the screen shows what exists).
    if (!viewOnly_) ensureWageTables(dm.AAA());
    // A screen opened for one department, anything other than 0 or -1, fixes that department.
    if (st.CurBumonNo != 0 && st.CurBumonNo != -1) {
        Edit1->setText(QString::number(st.CurBumonNo));
        Edit1->setReadOnly(true);
    }
    PeriodStart->setText(dm.period().S.toString(QStringLiteral("yyyy/MM/dd")));
    PeriodEnd->setText(dm.period().E.toString(QStringLiteral("yyyy/MM/dd")));
    // Without Ckamoku, the income grid stays empty until the first import.
    if (dm.AAA().tableExists(QStringLiteral("Ckamoku"))) {
        income_->setTableName(QStringLiteral("Ckamoku"));
        income_->setReadOnly(true);
        income_->open();
        GridIncome->setDataset(income_);
    }
}

TKintai::~TKintai()
{
    // The grids let go of their datasets here, so neither grid still holds a dataset while the
    // dialog's children are destroyed.
    GridIncome->setDataset(nullptr);
    GridLedger->setDataset(nullptr);
}

bool TKintai::attempt(const std::function<void()>& command)
{
    // A refused command and a write the tables refused both leave the tables as they were.
    try {
        // Only WageError and DbError are caught here; any other exception passes to the caller.
        command();
        return true;
    } catch (const WageError& e) {
        // A WageError is a refusal and is shown as information; a database error is shown as an
        // error.
        pel::ui::Prompt::info(e.message(), this);
    } catch (const pel::db::DbError& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), this);
    }
    return false;
}

QLineEdit* TKintai::calcField(const QString& field) const
{
    // A linear search over the ten fields; a name that is not in the panel gives nullptr.
    for (const auto& [f, e] : calc_)
        if (f == field) return e;
    return nullptr;
}

void TKintai::income()
{
    if (viewOnly_) return;
    const QString text = Edit1->text().trimmed();
    bool ok = false;
    const int bumon = text.toInt(&ok);
    // An empty field, or text such as 12a, stops here without touching any table.
    if (text.isEmpty() || !ok) {
        pel::ui::Prompt::info(kMsgNoDepartment, this);
        return;
    }
    auto& dm = core::DM();
    LedgerKey k{bumon, dm.period().S, dm.period().E};
    // The grid and the dataset let go of Ckamoku before the import runs.
    GridIncome->setDataset(nullptr);
    income_->close();
    // On failure the old key is kept and the income grid stays detached.
    if (!attempt([&] { importIncome(dm.AAA(), dm.WWW(), k); })) return;
    key_ = k;
    hasKey_ = true;
    income_->setTableName(QStringLiteral("Ckamoku"));
    income_->setReadOnly(true);
    income_->open();
    GridIncome->setDataset(income_);
    openLedger();
    // true: the stored adjustment is loaded into Cyosei along with the other figures.
    showCalc(true);
}

void TKintai::hours()
{
    if (viewOnly_) return;
    if (!hasKey_) {
        pel::ui::Prompt::info(kMsgIncomeFirst, this);
        return;
    }
    const QString path = pel::ui::Prompt::openFile(QStringLiteral("時間数取込"), {},
                                                   QStringLiteral("CSVファイル (*.csv);;すべてのファイル (*)"), this);
    // Cancelling the file dialog runs the income import again rather than doing nothing.
    if (path.isEmpty()) {
        income();
        return;
    }
    // Existing ledger rows for the key are replaced only after a Yes, and No is the default
    // answer.
    if (ledgerHasRows(core::DM().AAA(), key_) && !pel::ui::Prompt::yesNo(kMsgRebuildLedger, this, pel::ui::Icon::Question,
                                                                         pel::ui::Answer::No))
        return;
    GridLedger->setDataset(nullptr);
    ledger_->close();
    attempt([&] {
        pel::ui::Messages shown;  // the file's messages come before a failure's error
        try {
            importHours(core::DM().AAA(), path, key_, shown);
        } catch (...) {
            pel::ui::tell(shown, this);
            throw;
        }
        pel::ui::tell(shown, this);
    });
    // The ledger is reopened whether or not the import worked, and the typed adjustment is left as
    // it is.
    openLedger();
    showCalc();
}

void TKintai::calculate()
{
    if (viewOnly_) return;
    if (!hasKey_) {
        pel::ui::Prompt::info(kMsgIncomeFirst, this);
        return;
    }
    // Pending grid edits are written first; if that fails, the calculation is not run.
    if (!GridLedger->postEdits()) return;
    GridLedger->setDataset(nullptr);
    ledger_->close();
    // Cyosei's text is passed on unparsed.
    attempt([&] { calculateWages(core::DM().AAA(), key_, Cyosei->text()); });
    openLedger();
    showCalc();
}

void TKintai::fillDownColumn(const QString& field)
{
    // There is nothing to copy without a key and an open, non-empty ledger.
    if (viewOnly_ || !hasKey_ || !ledger_->isActive() || ledger_->isEmpty()) return;
    if (!GridLedger->postEdits()) return;
    // The value is read from the dataset's current row after posting, so a value just typed is the
    // one copied. It is read as a number.
    const double value = ledger_->value(field).toDouble();
    fillDown(core::DM().AAA(), key_, field, value);
    // Both the dataset and the grid are refreshed so they show the rewritten rows.
    ledger_->refresh();
    GridLedger->refresh();
}

void TKintai::openLedger()
{
    GridLedger->setDataset(nullptr);
    ledger_->close();
    // Without a key or a CKojin table, the ledger grid stays empty.
    if (!hasKey_ || !core::DM().AAA().tableExists(QStringLiteral("CKojin"))) return;
    ledger_->setTableName(QStringLiteral("CKojin"));
    // The index starts with bumon, kikan1 and kikan2, so the range set below limits the grid to
    // the rows of the key.
    ledger_->setIndexFieldNames(QStringLiteral("bumon;kikan1;kikan2;ID;bumon2"));
    ledger_->open();
    ledger_->setRange({key_.bumon, key_.kikan1, key_.kikan2}, {key_.bumon, key_.kikan1, key_.kikan2});
    GridLedger->setDataset(ledger_);
}

void TKintai::showCalc(bool withAdjustment)
{
    // The two period dates are bound as ISO yyyy-MM-dd text.
    const auto rows = core::DM().AAA().rows(
        QStringLiteral("SELECT * FROM CCalc WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"),
        {key_.kikan1.toString(Qt::ISODate), key_.kikan2.toString(Qt::ISODate), key_.bumon});
    // The column names come in table order, the same order in which SELECT * returns the values,
    // so name i pairs with value i.
    const auto names = core::DM().AAA().rows(QStringLiteral("SELECT name FROM pragma_table_info('CCalc')"));
    const QLocale loc(QLocale::Japanese, QLocale::Japan);
    for (const auto& [field, edit] : calc_) {
        // The adjustment is typed: a stored one is shown when the ledger opens (the next
        // calculation takes the field as it stands), otherwise what the user typed stays.
        if (edit == Cyosei && !withAdjustment) continue;
        QString text;
        bool stored = false;
        // Only the first CCalc row is used. A field with no stored value is cleared, except
        // Cyosei.
        for (int i = 0; i < names.size() && !rows.isEmpty(); ++i) {
            if (names[i].value(0).toString() != field || rows[0].value(i).isNull()) continue;
            stored = true;
            const double v = rows[0].value(i).toDouble();
            // Cyosei shows a plain number that can be typed over, and jikan keeps its fraction
            // with grouping. tanka0 shows four decimals, so 1234.56789 becomes 1,234.5679. The
            // rest show whole numbers, so 1234.6 becomes 1,235.
            if (edit == Cyosei)
                text = QString::number(v, 'f', QLocale::FloatingPointShortest);
            else if (field == QLatin1String("jikan"))  // hours keep their fraction (1,000.5)
                text = loc.toString(v, 'f', QLocale::FloatingPointShortest);
            else
                text = loc.toString(v, 'f', field == QLatin1String("tanka0") ? 4 : 0);
        }
        // With no stored adjustment, whatever is already in the field stays.
        if (edit == Cyosei && !stored) continue;
        edit->setText(text);
    }
}

void TKintai::done(int r)
{
    // When unsaved ledger edits cannot be settled, the dialog stays open.
    if (!typed_.settle()) return;
    // The grids are detached before their datasets close.
    GridIncome->setDataset(nullptr);
    GridLedger->setDataset(nullptr);
    income_->close();
    ledger_->close();
    QDialog::done(r);
}

}  // namespace pel::books
