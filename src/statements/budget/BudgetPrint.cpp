/*
 * Builds the report jobs for the budget prints: print Ａ (activity, funds and personnel, this year
 * or next), print Ｂ (current-year activity or funds) and print Ａ' (activity through a work table
 * with vertical labels). Each setup function first checks the item and reads the pitch and font
 * options, then loads a named template through newJob. It sets the department-filtered SQL on
 * Mkamoku or Mkamoku2, adds calculated fields and before-print handlers that show or hide rows by
 * their flags, and applies the shared header, zero hiding, shading and column layout. The filter
 * text comes from options P1, P3 and P2 through BuildBudgetFilter and budgetLevelPart. The
 * handlers hold references to the report and query, which the job owns on the heap, so they stay
 * valid after the job is moved out.
 */
#include "statements/budget/BudgetPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Format.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/text/LibUtil.h"
#include "statements/kessan/ActivityStatement.h"

#include <QColor>

namespace pel::statements {

namespace cp = pel::core::print;
using cp::OptionSpec;
using cp::OptionValues;
using pel::db::Database;
using pel::report::DataSource;
using pel::report::Report;

namespace {

bool yes(const OptionValues& o, const char* name) { return o.index(QString::fromLatin1(name)) == 0; }

// Counts the next-year personnel item as well, so budgetPeriod shifts the period for it too.
bool nextYear(int item) { return item == BudgetActivityNext || item == BudgetFundsNext || item == BudgetPersonnelNext; }
bool activity(int item) { return item == BudgetActivity || item == BudgetActivityNext; }
bool funds(int item) { return item == BudgetFunds || item == BudgetFundsNext; }

// The department whose rows print; CurBumonCode is a number.
QVariant department(const pel::core::TDM& dm) { return dm.state().CurBumonCode.trimmed().toInt(); }

// An empty optional never matches, so a null flag fails every test against a number.
bool is(const std::optional<int>& v, int n) { return v && *v == n; }

// The notes of the year printed: 注記２ on the next-year statements.
QString notesOf(int item)
{
    return item == BudgetActivityNext || item == BudgetFundsNext ? QStringLiteral("注記２") : QStringLiteral("注記");
}

// The three amount columns of print Ａ and Ａ': this year against the last, or next against this.
QStringList amountFields(int item)
{
    // These fill memoF1, memoF2 and memoF3 in order. Next year compares 次年度予算 with 予算, and this
    // year compares 予算 with 前年度予算.
    if (nextYear(item)) return {QStringLiteral("次年度予算"), QStringLiteral("予算"), QStringLiteral("予算増減額２")};
    return {QStringLiteral("予算"), QStringLiteral("前年度予算"), QStringLiteral("予算増減額")};
}

// Title, fonts, row pitch, print date, page number, name memos, margin, page breaks and period;
// with bindFields the amount memos' data fields.
void SetBudgetReportHeader(Report& r, int item, const QString& title, bool bindFields, const OptionValues& o,
                           const BudgetPrintRequest& req, pel::core::TDM& dm, int pitchMm, int fontSize)
{
    // Prints Ｂ and the personnel print pass false and keep the fields their templates already
    // carry.
    if (bindFields) {
        const QStringList f = amountFields(item);
        for (int i = 0; i < 3; ++i) {
            r.setField(QStringLiteral("memoF%1").arg(i + 1), f[i]);
            // The "s" copies of the memos are bound only on activity items, and only when the
            // template has them.
            if (activity(item))
                if (r.findObject(QStringLiteral("memoF%1s").arg(i + 1))) r.setField(QStringLiteral("memoF%1s").arg(i + 1), f[i]);
        }
    }
    // P7 at index 0 (する) appends (案) to the title.
    r.setText(QStringLiteral("memoTitle"), title + (yes(o, "P7") ? QStringLiteral("(案)") : QString()));
    // The S1 value in millimetres goes through rowPitchUnits and back to millimetres, and becomes
    // the row height of the data band and of the ShapeColor shading box.
    const double pitch = pel::report::unitsToMm(cp::rowPitchUnits(pitchMm));
    auto* master = r.band(QStringLiteral("masterData1"));
    master->font.size = fontSize;
    master->height = pitch;
    // Only the personnel templates size the group footer's font.
    if (item >= BudgetPersonnel) r.band(QStringLiteral("GroupFooter1"))->font.size = fontSize;
    r.object(QStringLiteral("ShapeColor"))->height = pitch;
    // Nothing selected prints no date either.
    r.setText(QStringLiteral("memoDate"),
              o.index(QStringLiteral("P6")) == 0 ? req.printDate.toString(QStringLiteral("yyyy/MM/dd")) : QString());
    auto* page = r.object(QStringLiteral("SysMemo1"));
    page->visible = yes(o, "P9");
    // StartPage falls back to 1 when its text is not a whole number.
    page->text = cp::pageNumberText(QString::number(cp::wholeNumberOr(o.text(QStringLiteral("StartPage")), 1)));
    r.object(QStringLiteral("memoBumon"))->visible = yes(o, "P12");
    r.object(QStringLiteral("memohoujinmei"))->visible = yes(o, "P13");
    // Margin and page breaks apply only to the activity and funds prints. S4 falls back to 0 here
    // when it is not a whole number. The new page per group is set only on funds with P5 at する, so
    // activity prints never break on GroupHeader1.
    if (item < BudgetPersonnel) {
        r.page(QStringLiteral("page1"))->leftMargin = cp::wholeNumberOr(o.text(QStringLiteral("S4")), 0);
        if (auto* g = r.findBand(QStringLiteral("GroupHeader1"))) g->startNewPage = funds(item) && yes(o, "P5");
    }
    // The period runs from the fiscal start, one year later for next-year items, up to the day
    // before the following year's start.
    const auto [start, end] = budgetPeriod(dm.period().K, item);
    r.setText(QStringLiteral("memoStartEnd"), dm.dspDate(start, 1) + QStringLiteral("\r\n") + dm.dspDate(end, 2));
}

// "0の印刷" "空白にする" hides the zeros of memoF1 … memoF<n>.
void SetZeroPrint(Report& r, int n, const OptionValues& o) { cp::SetHideZeros(r, n, o.index(QStringLiteral("P4")) == 1); }

// The shading of the major totals, by the common rule on FlgA 3.
void SetHeadingShade(Report& r, const QString& dataSet, const OptionValues& o)
{
    // P8 switches the shading on, and installShading ties it to the given dataset.
    cp::SetShading(r, yes(o, "P8"));
    cp::installShading(r, dataSet);
}

// The notes column, the comparison columns and the column widths of prints Ａ and Ａ'.
void PrintBudgetWithNotes(Report& r, int item, bool hidePrior, const OptionValues& o)
{
    // P10 at index 0 (あり) shows the notes memo and its heading.
    const bool notes = o.index(QStringLiteral("P10")) == 0;
    for (const char* n : {"memoF4", "H4", "MemoF4s", "H4s"})
        if (auto* m = r.findObject(QString::fromLatin1(n))) m->visible = notes;
    const bool summary = activity(item);
    auto blank = [&r](const QString& name) {
        if (auto* m = r.findObject(name)) {
            m->dataField.clear();
            m->text.clear();
        }
    };
    // Hiding blanks both the data field and the text, so the two comparison columns print empty.
    // Only BudgetActivity touches the "s" copies in either branch.
    if (hidePrior) {
        blank(QStringLiteral("memoF2"));
        blank(QStringLiteral("memoF3"));
        if (item == BudgetActivity) {
            blank(QStringLiteral("memoF2s"));
            blank(QStringLiteral("memoF3s"));
        }
    } else {
        const QStringList f = amountFields(item);
        r.setField(QStringLiteral("memoF2"), f[1]);
        r.setField(QStringLiteral("memoF3"), f[2]);
        if (item == BudgetActivity) {
            r.setField(QStringLiteral("memoF2s"), f[1]);
            r.setField(QStringLiteral("memoF3s"), f[2]);
        }
    }
    // Widths are in centimetres over an 18 cm line. With notes on a funds print: account 6.5,
    // amounts 2.5, left 0, giving amounts at 6.5, 9 and 11.5 and notes at 14 with width 4. Without
    // notes on an activity print: account 6.5, amounts 3.5, left 1, giving amounts at 7.5, 11 and
    // 14.5 and a notes column at 18 with width 0.
    const double account = (notes ? 5.5 : 6.5) + (funds(item) ? 1 : 0);
    const double amount = notes ? 2.5 : 3.5;
    const double left = summary ? 1 : 0;  // the vertical labels' room
    for (const char* suffix : {"", "s"}) {
        const QString s = QString::fromLatin1(suffix);
        placeColumn(r, (s.isEmpty() ? QStringLiteral("Memo16") : QStringLiteral("Memo16s")), left, account);
        placeColumn(r, QStringLiteral("memoKamoku") + s, left, account);
        for (int i = 1; i <= 3; ++i) {
            placeColumn(r, QStringLiteral("H%1").arg(i) + s, left + account + (i - 1) * amount, amount);
            placeColumn(r, QStringLiteral("memoF%1").arg(i) + s, left + account + (i - 1) * amount, amount);
        }
        const double notesX = left + account + 3 * amount;
        placeColumn(r, QStringLiteral("H4") + s, notesX, 18 - notesX);
        placeColumn(r, QStringLiteral("memoF4") + s, notesX, 18 - notesX);
    }
    // Only activity prints keep the （参考） summary band.
    if (auto* b = r.findBand(QStringLiteral("ReportSummary1"))) b->visible = summary;
}

// The "（参考）" summary of the activity prints.
void setupSummary(Report& r, Database& aaa, const QVariant& bumon)
{
    // One summary row per FlgC, labelled by activityReferenceLabel, fed to the frxDBDataset2c
    // band.
    auto summary = std::make_shared<pel::report::QuerySource>(aaa, budgetSummarySql(), pel::db::Params{bumon});
    summary->addCalculatedField(QStringLiteral("kamokumei"), [](const DataSource& row) {
        return QVariant(activityReferenceLabel(intOf(row.value(QStringLiteral("FlgC")))));
    });
    r.setDataSource(QStringLiteral("frxDBDataset2c"), summary);
}

// The budget print's row of $$wk.
PrintRow budgetPrintRow(const pel::db::Query& q)
{
    // Row of the A' work table: the flag columns by name, then the other columns in
    // budgetPrintColumns order into extra.
    PrintRow r;
    r.code = q.value(QStringLiteral("code")).toString();
    r.name = q.value(QStringLiteral("科目名")).toString();
    r.FlgA = intOf(q.value(QStringLiteral("FlgA")));
    r.FlgB = intOf(q.value(QStringLiteral("FlgB")));
    r.FlgC = intOf(q.value(QStringLiteral("FlgC")));
    r.FlgE = intOf(q.value(QStringLiteral("FlgE")));
    r.FlgG = intOf(q.value(QStringLiteral("FlgG")));
    r.FlgK = intOf(q.value(QStringLiteral("FlgK")));
    r.FlgL = intOf(q.value(QStringLiteral("FlgL")));
    // Skipping every name that starts with "Flg" keeps extra's positions 0 to 6 aligned with the
    // value(i) getters built in budgetPrintColumns.
    for (const PrintColumn& c : budgetPrintColumns())
        if (!c.name.startsWith(QStringLiteral("Flg"))) r.extra << q.value(c.name);
    return r;
}

struct Numbers {
    int pitch, font;
};
// Both numbers are checked before anything is read or written.
Numbers checkedNumbers(const OptionValues& o)
{
    // S1 gives the row pitch and S2 the font size. Each setup calls this before building the job.
    return {cp::wholeNumber(o.text(QStringLiteral("S1"))), cp::wholeNumber(o.text(QStringLiteral("S2")))};
}

// A template that fails to load throws ReportError with the loader's message. The query starts
// with empty SQL, and each caller sets it afterwards with setSql.
StatementPrintJob newJob(const QString& templateName, const QString& dataSet, Database& db)
{
    StatementPrintJob job;
    job.report = std::make_unique<Report>();
    QString error;
    if (!job.report->loadNamed(templateName, &error)) throw pel::report::ReportError(error);
    job.query = std::make_shared<pel::report::QuerySource>(db, QString());
    job.report->setDataSource(dataSet, job.query);
    return job;
}

// COALESCE makes a null flag compare as 0, so a null FlgG passes <>991 and fails =112.
QString flag(const char* name) { return QStringLiteral("COALESCE(%1,0)").arg(QString::fromLatin1(name)); }

// The funds statement and print Ｂ hide the subsection headings (FlgA 9) and the FlgG 999 lines.
void hideSubsectionsAnd999(Report& r, pel::report::QuerySource& q)
{
    // Runs per row and hides the data band for FlgA 9 and FlgG 999.
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        const auto flgA = intOf(q.value(QStringLiteral("FlgA")));
        const auto flgG = intOf(q.value(QStringLiteral("FlgG")));
        r.band(QStringLiteral("MasterData1"))->visible = !is(flgA, 9) && !is(flgG, 999);
    });
}

}  // namespace

// Shared by prints Ａ and Ａ'. It adds the name field and optional notes field, and wires the row
// and section-heading visibility.
void setupBudgetActivityRows(Report& r, pel::report::QuerySource& q, const QString& nameField, const QString& notesField,
                             bool justify, bool printTable)
{
    q.addCalculatedField(nameField, [justify, printTable](const DataSource& row) {
        const QString code = row.value(QStringLiteral("code")).toString().trimmed();
        bool numeric = false;
        const qlonglong n = code.toLongLong(&numeric);
        // Outside the sections and on the balance lines the blanks go; otherwise names as the option sets them.
        const bool balanceLine = printTable ? code > QStringLiteral("80000") : (numeric && n >= 80001);
        const QString name = row.value(QStringLiteral("科目名")).toString();
        // A null or zero FlgL means the row is outside any subsection, so its name keeps no
        // padding spaces.
        if (intOf(row.value(QStringLiteral("FlgL"))).value_or(0) == 0 || balanceLine)
            return QVariant(pel::text::DelSpaces(name));
        return QVariant(printName(name, justify));
    });
    // An empty notes field adds no cyuki column.
    if (!notesField.isEmpty())
        q.addCalculatedField(QStringLiteral("cyuki"), [notesField](const DataSource& row) { return row.value(notesField); });
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        const auto flgA = intOf(q.value(QStringLiteral("FlgA")));
        const auto flgG = intOf(q.value(QStringLiteral("FlgG")));
        // Section and subsection headings (FlgA 10 and 9) and FlgG 999 lines never print as rows.
        r.band(QStringLiteral("MasterData1"))->visible = !is(flgA, 9) && !is(flgA, 10) && !is(flgG, 999);
        const bool lower = q.value(QStringLiteral("code")).toString().trimmed() > QStringLiteral("80000");
        // FlgA 6 or 7 and the codes above "80000" draw the full-width rule L4 instead of L2 and
        // L3. L5 is added only for FlgA 7 and those codes.
        const bool across = is(flgA, 6) || is(flgA, 7) || lower;
        r.object(QStringLiteral("L2"))->visible = !across;
        r.object(QStringLiteral("L3"))->visible = !across;
        r.object(QStringLiteral("L4"))->visible = across;
        r.object(QStringLiteral("L5"))->visible = is(flgA, 7) || lower;
    });
    // The subsection header and its child band show only on rows inside a subsection. The caption
    // is the income heading for FlgC 1 and the expense heading for anything else, null included.
    r.onBeforePrint(QStringLiteral("GroupHeader2"), [&r, &q] {
        const bool section = intOf(q.value(QStringLiteral("FlgL"))).value_or(0) != 0;
        r.band(QStringLiteral("GroupHeader2"))->visible = section;
        r.band(QStringLiteral("Child1"))->visible = section;
        if (auto* m = r.findObject(QStringLiteral("Memo12")))
            m->text = intOf(q.value(QStringLiteral("FlgC"))).value_or(0) == 1 ? QStringLiteral("事業活動収入の部")
                                                                             : QStringLiteral("事業活動支出の部");
    });
}

// Missing objects are skipped, so one layout serves templates with or without the "s" copies.
// Positions and widths are stored as ten times the centimetre value.
void placeColumn(Report& r, const QString& name, double xCm, double widthCm)
{
    if (auto* m = r.findObject(name)) {
        m->x = xCm * 10;
        m->width = widthCm * 10;
    }
}

// Six captions: the two titles, their next-year forms, and the two personnel tables.
QStringList budgetStatementItems(const QString& activityTitle, const QString& fundsTitle)
{
    return {activityTitle,
            fundsTitle,
            activityTitle + QStringLiteral("(次年度)"),
            fundsTitle + QStringLiteral("(次年度)"),
            QStringLiteral("人件費内訳表"),
            QStringLiteral("人件費内訳表（次年度）")};
}

namespace budgetopt {

OptionSpec choice(const char* name, const char* caption, const QStringList& items, int design, int slot)
{
    return OptionSpec{OptionSpec::Choice, QString::fromLatin1(name), QString::fromUtf8(caption), {}, items, design, {}, slot};
}

OptionSpec edit(const char* name, const char* caption, const char* caption2, const char* design, int slot, int maxLength)
{
    return OptionSpec{OptionSpec::Edit, QString::fromLatin1(name), QString::fromUtf8(caption), QString::fromUtf8(caption2),
                      {}, 0, QString::fromUtf8(design), slot, maxLength};
}

QStringList doNot() { return {QStringLiteral("する"), QStringLiteral("しない")}; }
QStringList doNotWide() { return {QStringLiteral("す　る"), QStringLiteral("しない")}; }
QStringList levels()
{
    return {QStringLiteral("すべて印刷"), QStringLiteral("小科目を除く"), QStringLiteral("準大科目以上"), QStringLiteral("大科目以上")};
}
QStringList zeros() { return {QStringLiteral("０にする"), QStringLiteral("空白にする")}; }
QStringList notes() { return {QStringLiteral("あり"), QStringLiteral("なし")}; }

}  // namespace budgetopt

// Display order puts P3 before P2, while the slot numbers keep the option numbering.
std::vector<OptionSpec> budgetPrintOptions()
{
    using namespace budgetopt;
    return {
        choice("P1", "０円科目の印刷", doNot(), 0, 1),
        choice("P3", "大科目の印刷", doNot(), 0, 3),
        choice("P2", "小科目の印刷", levels(), 0, 2),
        choice("P4", "0の印刷", zeros(), 0, 4),
        choice("P5", "改ページ(資金収支)", doNotWide(), 1, 5),
        choice("P6", "印刷日の表示", doNot(), -1, 6),
        choice("P7", "(案)の表示", doNot(), 0, 7),
        choice("P8", "大科目の網掛け", doNot(), 0, 8),
        choice("P9", "ページ数の印刷", doNotWide(), 1, 9),
        choice("P10", "注記欄の印刷", notes(), 1, 10),
        choice("P11", "5文字以下の均等割り", doNot(), 0, 11),
        choice("P12", "部門名表示", doNotWide(), 0, 12),
        choice("P13", "法人名表示", doNotWide(), 0, 13),
        edit("S1", "行間隔", "(標準　5mm)", "5", 1, 2),
        edit("S2", "フォントサイズ", "(標準　8)", "9", 2, 2),
        edit("S4", "左余白  mm", "", "20", 4, 2),
        edit("StartPage", "開始ページ番号", "", "1", 0, 0),
    };
}

// The level is clamped to 0 (print everything) when P2 reports a negative index. zeroRows and
// majors are passed through unclamped.
BudgetFilterOptions budgetFilterOptions(const OptionValues& o)
{
    BudgetFilterOptions f;
    f.zeroRows = o.index(QStringLiteral("P1"));
    f.majors = o.index(QStringLiteral("P3"));
    f.level = std::max(0, o.index(QStringLiteral("P2")));
    return f;
}

// kind 2 compares against 次年度予算, any other against 前年度予算. With P1 at しない (index 1), a row passes
// the zero test when 予算 or the compared column is non-zero, or when it is a heading (FlgA>=3, or
// >3 when P3 is not する), a 基本金組入額合計 line, or FlgG 111, 112 or 992. FlgG 991 is always dropped by
// that branch, but the closing OR brings a 991 row back when 当初予算 or the compared amount is
// non-zero, whatever the level.
QString BuildBudgetFilter(int kind, int item, const BudgetFilterOptions& o)
{
    const QString compared = kind == 2 ? QStringLiteral("次年度予算") : QStringLiteral("前年度予算");
    QString zero;
    if (o.zeroRows == 1) {
        zero = QStringLiteral(" (COALESCE(\"予算\",0)<>0) or (COALESCE(\"%1\",0)<>0) ").arg(compared);
        zero += o.majors == 0 ? QStringLiteral(" or (FlgA>=3) ") : QStringLiteral(" or (FlgA>3) ");
        zero += QStringLiteral(" or (\"科目名\" like '%基本金組入額合計%') or (%1=111) or (%1=112) or (%1=992) ").arg(flag("FlgG"));
        zero = QStringLiteral("(") + zero + QStringLiteral(") and (%1<>991) ").arg(flag("FlgG"));
    } else {
        zero = QStringLiteral(" (1=1) ");
    }
    QString level = budgetLevelPart(o.level);
    // The funds chart adds FlgG 112 unparenthesised. Because AND binds tighter than OR, FlgG 112
    // rows pass whatever the zero test says.
    if (item == BudgetFunds) level += QStringLiteral(" or (%1=112) ").arg(flag("FlgG"));
    return QStringLiteral("(") + zero + QStringLiteral(" and ") + level +
           QStringLiteral(") or ((%1=991) and ((COALESCE(\"当初予算\",0) <>0) or (COALESCE(\"%2\",0) <>0)))")
               .arg(flag("FlgG"), compared);
}

// Level 1 drops FlgE 1 and FlgG 510 rows, 2 keeps FlgA>=2, 3 keeps FlgA>=3, and any other value
// keeps everything.
QString budgetLevelPart(int level)
{
    switch (level) {
    case 1: return QStringLiteral(" (%1<>1) and (%2<>510)").arg(flag("FlgE"), flag("FlgG"));
    case 2: return QStringLiteral(" ((FlgA>=2) ) ");
    case 3: return QStringLiteral(" ((FlgA>=3) ) ");
    default: return QStringLiteral(" 1=1 ");
    }
}

// Only FlgB 2 rows with a non-null FlgA other than 5 are selected. The department goes in as the
// bound B_ID parameter. Funds sort by SNo, activity by code.
QString budgetStatementSql(int item, const BudgetFilterOptions& o)
{
    const int kind = nextYear(item) ? 2 : 1;
    const bool fundsChart = funds(item);
    return QStringLiteral("SELECT * FROM %1 WHERE ((FlgB=2) and (FlgA<>5) and (FlgA is not null) and ")
               .arg(fundsChart ? QStringLiteral("Mkamoku2") : QStringLiteral("Mkamoku")) +
           BuildBudgetFilter(kind, item, o) +
           QStringLiteral(") and B_ID=? ORDER BY %1").arg(fundsChart ? QStringLiteral("SNo") : QStringLiteral("code"));
}

// Sums the FlgA 4 rows and the FlgG 991 rows of the activity chart per FlgC, highest FlgC first.
QString budgetSummarySql()
{
    return QStringLiteral(
        "SELECT FlgC, SUM(\"予算\") \"予算\", SUM(\"前年度予算\") \"前年度予算\", SUM(\"予算増減額\") \"予算増減額\", "
        "SUM(\"次年度予算\") \"次年度予算\", SUM(\"予算増減額２\") \"予算増減額２\" FROM Mkamoku "
        "WHERE (FlgB=2 and (FlgA=4 or FlgG=991)) and B_ID=? GROUP BY FlgC ORDER BY FlgC DESC");
}

// With zeroRows true (P1 at する), zero amounts are kept. Otherwise rows whose amount for the year
// is null or 0 are left out.
QString budgetPersonnelSql(int item, bool zeroRows)
{
    const QString amount = item == BudgetPersonnelNext ? QStringLiteral("次年度予算") : QStringLiteral("予算");
    return QStringLiteral("SELECT * FROM Mkamoku2 WHERE ") +
           (zeroRows ? QString() : QStringLiteral("COALESCE(\"%1\",0)<>0 AND ").arg(amount)) +
           QStringLiteral("FlgG>=500 AND FlgG<=510 AND B_ID=? ORDER BY SNo");
}

// Below FlgA 2, the first "支出" is removed together with the two characters after it. A null FlgA
// leaves the name whole.
QString personnelBudgetName(const QString& source, const std::optional<int>& flgA, bool justify)
{
    QString name = source;
    if (flgA && *flgA < 2) {
        const qsizetype at = name.indexOf(QStringLiteral("支出"));
        if (at >= 0) name.remove(at, 4);
    }
    return justify ? pel::text::JustifyName(name) : pel::text::NameAfterSlash(name);
}

// Five MONEY and two VARCHAR(40) columns after the flags. Each getter reads extra at its own
// position i.
std::vector<PrintColumn> budgetPrintColumns()
{
    std::vector<PrintColumn> columns = flagColumns(QStringLiteral("ABCEGKL"));
    const char* names[] = {"予算", "前年度予算", "次年度予算", "予算増減額", "予算増減額２", "注記", "注記２"};
    for (int i = 0; i < 7; ++i)
        columns.push_back({QString::fromUtf8(names[i]), i < 5 ? QStringLiteral("MONEY") : QStringLiteral("VARCHAR(40)"),
                           [i](const PrintRow& r) { return r.extra.value(i); }});
    return columns;
}

// Example: a start date yields that date to the day before the same date one year later, each
// moved a year on for next-year items.
std::pair<QDate, QDate> budgetPeriod(const QDate& fiscalStart, int item)
{
    const QDate start = nextYear(item) ? fiscalStart.addYears(1) : fiscalStart;
    return {start, start.addYears(1).addDays(-1)};
}

// The range check relies on the item numbers running from BudgetActivity to BudgetPersonnelNext.
// Personnel items take the template 4 branch.
std::optional<StatementPrintJob> setupBudgetPrintA(const BudgetPrintRequest& req, const OptionValues& o,
                                                   pel::core::TDM& dm)
{
    const int item = req.item;
    if (item < BudgetActivity || item > BudgetPersonnelNext) return std::nullopt;
    const Numbers n = checkedNumbers(o);
    Database& aaa = dm.AAA();
    const QVariant bumon = department(dm);
    const bool justify = yes(o, "P11");
    const auto& names = dm.state().StmtName;
    if (item >= BudgetPersonnel) {
        StatementPrintJob job = newJob(QStringLiteral("yosanPForm_frxReport4"), QStringLiteral("frxDBDataset4"), aaa);
        Report& r = *job.report;
        job.query->setSql(budgetPersonnelSql(item, yes(o, "P1")), {bumon});
        const QString amount = item == BudgetPersonnelNext ? QStringLiteral("次年度予算") : QStringLiteral("予算");
        job.query->addCalculatedField(QStringLiteral("kamokumei"), [justify](const DataSource& row) {
            return QVariant(personnelBudgetName(row.value(QStringLiteral("科目名")).toString(),
                                                intOf(row.value(QStringLiteral("FlgA"))), justify));
        });
        r.setField(QStringLiteral("Memokin2"), amount);
        r.setField(QStringLiteral("Memo2"), amount);
        auto& q = *job.query;
        r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q, amount] {
            const auto flgA = intOf(q.value(QStringLiteral("FlgA")));
            const auto flgG = intOf(q.value(QStringLiteral("FlgG")));
            const auto flgH = intOf(q.value(QStringLiteral("FlgH")));
            bool visible = true;
            // The FlgG 500 row is hidden, and its amount, formatted with %15.0n, becomes the text
            // of both total memos.
            if (is(flgG, 500)) {
                // The personnel total prints only as the 計 line.
                visible = false;
                const QString total = pel::report::formatValue(
                    q.value(amount), pel::report::DisplayFormat{pel::report::FormatKind::Number, QStringLiteral("%15.0n")});
                r.setText(QStringLiteral("MemoGokei"), total);
                r.setText(QStringLiteral("Memo3"), total);
            } else if (((!flgA || is(flgA, 5) || is(flgA, 9)) && !is(flgH, 800)) || is(flgH, 510)) {
                visible = false;
            }
            r.band(QStringLiteral("MasterData1"))->visible = visible;
            // FlgA 3 rows get the pale green fill, and every other row white.
            r.object(QStringLiteral("ShapeColor"))->color = is(flgA, 3) ? QColor(0xF5, 0xFF, 0xF0) : QColor(Qt::white);
        });
        SetBudgetReportHeader(r, item, names[18], false, o, req, dm, n.pitch, n.font);
        return job;
    }
    // Activity and funds use different templates and datasets. The same dataset name must reach
    // SetHeadingShade below.
    const BudgetFilterOptions f = budgetFilterOptions(o);
    const bool act = activity(item);
    StatementPrintJob job = newJob(act ? QStringLiteral("yosanPForm_frxReport1") : QStringLiteral("yosanPForm_frxReportCF"),
                                   act ? QStringLiteral("frxDBDataset1") : QStringLiteral("frxDBDatasetCF"), aaa);
    Report& r = *job.report;
    job.query->setSql(budgetStatementSql(item, f), {bumon});
    if (act) {
        setupBudgetActivityRows(r, *job.query, QStringLiteral("Tkamokumei"), notesOf(item), justify, false);
        setupSummary(r, aaa, bumon);
    } else {
        // The funds rows get no section handling: names only through printName, with notes from
        // the year's column.
        job.query->addCalculatedField(QStringLiteral("Tkamokumei"), [justify](const DataSource& row) {
            return QVariant(printName(row.value(QStringLiteral("科目名")).toString(), justify));
        });
        const QString notes = notesOf(item);
        job.query->addCalculatedField(QStringLiteral("cyuki"), [notes](const DataSource& row) { return row.value(notes); });
        auto& q = *job.query;
        hideSubsectionsAnd999(r, q);
        // The group caption is 収入の部 for FlgC 1 and 支出の部 otherwise.
        r.onBeforePrint(QStringLiteral("GroupHeader1"), [&r, &q] {
            r.object(QStringLiteral("MemoGroupC"))->text = intOf(q.value(QStringLiteral("FlgC"))).value_or(0) == 1
                                                               ? QStringLiteral("収入の部")
                                                               : QStringLiteral("支出の部");
        });
    }
    SetBudgetReportHeader(r, item, act ? names[20] : names[21], true, o, req, dm, n.pitch, n.font);
    // Zeros can be hidden in the three amount memos.
    SetZeroPrint(r, 3, o);
    SetHeadingShade(r, act ? QStringLiteral("frxDBDataset1") : QStringLiteral("frxDBDatasetCF"), o);
    PrintBudgetWithNotes(r, item, req.hidePrior, o);
    return job;
}

// Print Ｂ exists only for the current-year activity and funds items. Its titles are fixed text,
// not StmtName.
std::optional<StatementPrintJob> setupBudgetPrintB(const BudgetPrintRequest& req, const OptionValues& o,
                                                   pel::core::TDM& dm)
{
    const int item = req.item;
    if (item != BudgetActivity && item != BudgetFunds) return std::nullopt;
    const Numbers n = checkedNumbers(o);
    Database& aaa = dm.AAA();
    const bool justify = yes(o, "P11");
    StatementPrintJob job = newJob(QStringLiteral("yosanPForm_frxReport3"), QStringLiteral("frxDBDataset3"), aaa);
    Report& r = *job.report;
    job.query->setSql(budgetStatementSql(item, budgetFilterOptions(o)), {department(dm)});
    job.query->addCalculatedField(QStringLiteral("Tkamokumei"), [justify](const DataSource& row) {
        return QVariant(printName(row.value(QStringLiteral("科目名")).toString(), justify));
    });
    hideSubsectionsAnd999(r, *job.query);
    SetBudgetReportHeader(r, item,
                          item == BudgetActivity ? QStringLiteral(" 事 業 活 動 収 支 予 算 書")
                                                 : QStringLiteral(" 資 金 収 支 予 算 書"),
                          false, o, req, dm, n.pitch, n.font);
    // Ｂ hides zeros across six amount memos.
    SetZeroPrint(r, 6, o);
    SetHeadingShade(r, QStringLiteral("frxDBDataset3"), o);
    return job;
}

// Only the activity items have an Ａ' print.
std::optional<StatementPrintJob> setupBudgetPrintA2(const BudgetPrintRequest& req, const OptionValues& o,
                                                    pel::core::TDM& dm)
{
    const int item = req.item;
    if (item != BudgetActivity && item != BudgetActivityNext) return std::nullopt;
    const Numbers n = checkedNumbers(o);
    Database& aaa = dm.AAA();
    Database& www = dm.WWW();
    const QVariant bumon = department(dm);
    const bool justify = yes(o, "P11");
    std::vector<PrintRow> rows;
    {
        // The rows are read with the same filter as print Ａ and held in memory before the work
        // table in www is written.
        auto q = aaa.query(budgetStatementSql(item, budgetFilterOptions(o)), {bumon});
        while (q.next()) rows.push_back(budgetPrintRow(q));
    }
    // withFillerRows pads the rows before they are written, and the report then reads the table
    // back by ID.
    writePrintTable(www, kActivityPrintTable, budgetPrintColumns(), withFillerRows(rows));
    StatementPrintJob job = newJob(QStringLiteral("yosanPForm_frxReportPL2"), QStringLiteral("frxDBDatasetPL"), www);
    Report& r = *job.report;
    job.query->setSql(QStringLiteral("SELECT * FROM ") + Database::quoteIdent(kActivityPrintTable) +
                      QStringLiteral(" ORDER BY ID"));
    // The label map is built from the written table and shared by both lambdas, so it outlives
    // this function. kamokuK takes the first label of the row's ID and kamokuL the second.
    auto labels = std::make_shared<VerticalLabelMap>(verticalLabelsOf(www, kActivityPrintTable));
    job.query->addCalculatedField(QStringLiteral("kamokuK"), [labels](const DataSource& row) {
        return QVariant(labels->value(row.value(QStringLiteral("ID")).toLongLong()).first);
    });
    job.query->addCalculatedField(QStringLiteral("kamokuL"), [labels](const DataSource& row) {
        return QVariant(labels->value(row.value(QStringLiteral("ID")).toLongLong()).second);
    });
    // printTable is true here, so balance lines are recognised by text comparison of the code.
    setupBudgetActivityRows(r, *job.query, QStringLiteral("kamokumei"), notesOf(item), justify, true);
    setupSummary(r, aaa, bumon);
    SetBudgetReportHeader(r, item, dm.state().StmtName[20], true, o, req, dm, n.pitch, n.font);
    SetZeroPrint(r, 3, o);
    SetHeadingShade(r, QStringLiteral("frxDBDatasetPL"), o);
    PrintBudgetWithNotes(r, item, req.hidePrior, o);
    return job;
}

}  // namespace pel::statements
