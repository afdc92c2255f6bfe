/*
 * Selects the journal lines of a voucher print and turns them into the WTBL8 work table the
 * voucher templates read. selectLines applies a JournalFilter and either a number or a date range,
 * then attaches account and sub-account names from the data folder. buildVoucherForms optionally
 * thins the lines, lays them into forms with buildForms, settles voucher kinds and rewrites WTBL8.
 * loadChart and accountPath derive an account's heading path from the code-ordered chart. The
 * layout table maps each screen choice to its rows per form and template.
 */
#include "journal/print/VoucherPrint.h"

#include "core/deptsel/BumonHierarchy.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/DM.h"
#include "masters/pickers/TFanc.h"
#include "platform/db/Database.h"
#include "platform/db/TableDef.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

#include <array>

namespace pel::journal::print {

using db::Currency;
using db::Database;

namespace {

const std::array<Layout, kLayoutCount>& layouts()
{
    // A function-local static built on first use. The position of an entry is the index a layout
    // is chosen by, and buildVoucherForms treats index 5 specially.
    static const std::array<Layout, kLayoutCount> all = {{
        {QStringLiteral("７仕訳／頁　A4判用紙（１伝票）"), 7, QStringLiteral("Input3Pform_A4"), true},
        {QStringLiteral("７仕訳／頁　A4判用紙（２伝票）"), 7, QStringLiteral("Input3Pform_A4"), false},
        {QStringLiteral("20仕訳／頁　A4判用紙"), 20, QStringLiteral("Input3Pform_A4R"), true},
        {QStringLiteral("７仕訳／頁　A5判用紙"), 7, QStringLiteral("Input3Pform_A5"), true},
        {QStringLiteral("７仕訳／頁　B5判用紙"), 7, QStringLiteral("Input3Pform_B5"), true},
        {QStringLiteral("１仕訳／頁　A5判用紙"), 1, QStringLiteral("Input3Pform_A5"), true},
        {QStringLiteral("仕訳伝票（入金・出金・振替別）"), 20, QStringLiteral("Input3Pform_Kind"), true},
        {QStringLiteral("７仕訳／頁　B4判用紙（２伝票）"), 7, QStringLiteral("Input3Pform_B5P"), false},
        {QStringLiteral("仕訳伝票（入金・出金・振替別/予算）"), 20, QStringLiteral("Input3Pform_Budget"), true},
        {QStringLiteral("伺い書"), 1, QStringLiteral("Input3Pform_Ukagai"), true},
        {QStringLiteral("１仕訳／頁　A4判用紙"), 1, QStringLiteral("Input3Pform_A4"), true},
    }};
    return all;
}

QVariant orNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

const Layout& layout(int index)
{
    // An index out of range is clamped rather than rejected: -1 gives the first layout and any
    // index past the end gives the last.
    return layouts()[size_t(std::clamp(index, 0, kLayoutCount - 1))];
}

QStringList layoutCaptions()
{
    QStringList out;
    for (const Layout& l : layouts()) out << l.caption;
    return out;
}

// A null FlgT counts as department 0; for example, Department 3 gives
// "COALESCE(denpyou1.FlgT,0)=3". extra is appended unchanged, so it must bring its own leading
// connective such as " AND …".
QString JournalFilter::sql() const
{
    switch (kind) {
    case NotZero: return QStringLiteral("COALESCE(denpyou1.FlgT,0)<>0") + extra;
    case Department: return QStringLiteral("COALESCE(denpyou1.FlgT,0)=%1").arg(department) + extra;
    default: return QStringLiteral("1=1") + extra;
    }
}

// Surrounding blanks are ignored, and text that is empty or not an integer, such as "12a", gives
// 0.
int voucherNumberOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

namespace {

// The names a print shows beside the codes, read once from the data folder: the chart's account
// names, and the sub-account names of each department's copy with the folder's own list behind.
struct ChartNames {
    QHash<QString, QString> account;
    QHash<QString, QString> sub;
    QHash<QString, QString> departmentSub;

    static QString key(const QString& account, const QString& sub) { return account + QLatin1Char('/') + sub; }
    // A department's own sub-account name wins; with no such name, or a null department, the
    // folder's list is used. Example: department 3, account 511 and sub 01 look up "3/511/01"
    // first and then "511/01". An empty code gives no name.
    QString subName(const QVariant& department, const QString& account, const QString& code) const
    {
        if (code.isEmpty()) return {};
        const QString k = key(account, code);
        if (!department.isNull()) {
            const auto it = departmentSub.constFind(department.toString() + QLatin1Char('/') + k);
            if (it != departmentSub.constEnd()) return *it;
        }
        return sub.value(k);
    }
};

// Both sub-account tables are optional and are skipped when absent. A repeated key keeps the last
// name read.
ChartNames chartNames(Database& dataFolder)
{
    ChartNames n;
    auto k = dataFolder.query(QStringLiteral("SELECT code, \"科目名\" FROM kamoku"));
    while (k.next()) n.account.insert(k.toString(0), k.toString(1));
    if (dataFolder.tableExists(QStringLiteral("hojokamoku"))) {
        auto h = dataFolder.query(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku"));
        while (h.next()) n.sub.insert(ChartNames::key(h.toString(0), h.toString(1)), h.toString(2));
    }
    if (dataFolder.tableExists(QStringLiteral("Mhojokamoku"))) {
        auto h = dataFolder.query(QStringLiteral("SELECT B_ID, kamoku_CD, hojo_CD, \"補助科目名\" FROM Mhojokamoku"));
        while (h.next())
            n.departmentSub.insert(h.toString(0) + QLatin1Char('/') + ChartNames::key(h.toString(1), h.toString(2)),
                                   h.toString(3));
    }
    return n;
}

}  // namespace

// Both bounds are inclusive. Ordering by COALESCE(FlgT,0) last puts a null or department-0 line
// ahead of the department lines of the same voucher line, and that is the line thinApportioned
// keeps.
std::vector<PrintLine> selectLines(Database& journal, Database& dataFolder, const JournalFilter& filter,
                                   const VoucherRange& range)
{
    core::JournalCondition c;
    c.where = filter.sql();
    if (range.byNumber) {
        c.where += QStringLiteral(" AND denpyou1.SNo >= ? AND denpyou1.SNo <= ?");
        c.orderBy = QStringLiteral("denpyou1.SNo, denpyou1.Sub_No, COALESCE(denpyou1.FlgT,0)");
        c.params = {range.fromNo, range.toNo};
    } else {
        c.where += QStringLiteral(" AND denpyou1.hizuke >= ? AND denpyou1.hizuke <= ?");
        c.orderBy = QStringLiteral("denpyou1.hizuke, denpyou1.SNo, denpyou1.Sub_No, COALESCE(denpyou1.FlgT,0)");
        c.params = {range.from, range.to};
    }
    // Names are loaded once per call, not once per line.
    const ChartNames names = chartNames(dataFolder);
    std::vector<PrintLine> out;
    core::forEachJournalLine(journal, QStringLiteral("denpyou1"), c, [&](const core::JournalLine& line) {
        PrintLine l;
        // The base journal fields are copied into the derived PrintLine before the four names are
        // filled.
        static_cast<core::JournalLine&>(l) = line;
        // Account names are trimmed, while sub-account names are used as stored.
        l.Lkamoku = names.account.value(l.Lcode).trimmed();
        l.Rkamoku = names.account.value(l.Rcode).trimmed();
        l.LHkamoku = names.subName(l.FlgT.toVariant(), l.Lcode, l.LHcode);
        l.RHkamoku = names.subName(l.FlgT.toVariant(), l.Rcode, l.RHcode);
        out.push_back(std::move(l));
    });
    return out;
}

// A repeated department code keeps the last name read.
QHash<int, QString> departmentNames(Database& aaa)
{
    QHash<int, QString> names;
    for (const core::Department& d : core::DepartmentReader(aaa).all()) names.insert(d.code, d.name);
    return names;
}

QHash<int, QString> recordingExceptionNames(Database& aaa)
{
    QHash<int, QString> names;
    // When syohizeiset is absent the map is empty.
    if (!aaa.tableExists(QStringLiteral("syohizeiset"))) return names;
    auto q = aaa.query(QStringLiteral("SELECT SkisaiID, Skisaimei FROM syohizeiset"));
    while (q.next()) names.insert(int(q.toInt(0)), q.toString(1).trimmed());
    return names;
}

ChartKinds chartKinds(Database& chart)
{
    ChartKinds k;
    auto q = chart.query(QStringLiteral("SELECT code, FlgG FROM kamoku"));
    while (q.next()) k.flgG.insert(q.toString(0), int(q.toInt(1)));
    return k;
}

// WTBL8 is dropped and recreated on every call, inside one transaction, so forms from an earlier
// print do not survive. The table defines FlgY and FlgZ, but the insert fills only the first 26
// columns.
void writeWTBL8(Database& www, const std::vector<FormRow>& rows)
{
    using namespace db;
    TableDef def;
    def.name = QStringLiteral("WTBL8");
    def.fields = {Int("SNo1"), Int("SNo2"), Int("SNo"), Int("Sub_No"), DateF("hizuke"), VarChar("Lcode", 5),
                  VarChar("Rcode", 5), VarChar("LHcode", 3), VarChar("RHcode", 3), VarChar("Lkamoku", 40),
                  VarChar("Rkamoku", 40), VarChar("LHkamoku", 20), VarChar("RHkamoku", 20), Money("Lkingaku"),
                  Money("Rkingaku"), VarChar("tekiyou1", 40), VarChar("tekiyou2", 40), VarChar("Bumonmei", 80),
                  Small("LflgS"), Small("RflgS"), Small("FlgT"), Small("FlgU"), Small("FlgV"), Small("FlgW"),
                  Small("FlgC"), Small("FlgX"), Small("FlgY"), Small("FlgZ")};
    // buildForms numbers forms from 1 and the rows within each form from 1, so every (SNo1, SNo2)
    // pair occurs once.
    def.key = QStringList{QStringLiteral("SNo1"), QStringLiteral("SNo2")};
    def.indexes = {IndexDef{QStringLiteral("hizuke"), {QStringLiteral("hizuke")}, false}};

    Transaction t(www);
    www.dropTable(def.name);
    www.createTable(def);
    auto ins = www.prepare(QStringLiteral(
        "INSERT INTO WTBL8 (SNo1, SNo2, SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkamoku, Rkamoku, LHkamoku, "
        "RHkamoku, Lkingaku, Rkingaku, tekiyou1, tekiyou2, Bumonmei, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgC, FlgX) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const FormRow& r : rows) {
        ins.reset();
        // Every parameter starts as NULL. A filler row therefore keeps only its form, row and
        // voucher numbers, and a line without a kind leaves FlgC null.
        for (int i = 1; i <= 26; ++i) ins.bindNull(i);
        ins.bindInt(1, r.SNo1).bindInt(2, r.SNo2).bindInt(3, r.SNo);
        if (!r.filler) {
            const PrintLine& l = r.line;
            ins.bindInt(4, l.Sub_No);
            ins.bind(5, l.hizuke);
            ins.bind(6, orNull(l.Lcode)).bind(7, orNull(l.Rcode)).bind(8, orNull(l.LHcode)).bind(9, orNull(l.RHcode));
            ins.bind(10, orNull(l.Lkamoku)).bind(11, orNull(l.Rkamoku));
            ins.bind(12, orNull(l.LHkamoku)).bind(13, orNull(l.RHkamoku));
            ins.bindCurrency(14, l.Lkingaku).bindCurrency(15, l.Rkingaku);
            ins.bind(16, orNull(l.tekiyou1)).bind(17, orNull(l.tekiyou2)).bind(18, r.Bumonmei);
            ins.bind(19, l.LflgS.toVariant()).bind(20, l.RflgS.toVariant()).bind(21, l.FlgT.toVariant());
            ins.bind(22, l.FlgU.toVariant()).bind(23, l.FlgV.toVariant());
            ins.bind(24, l.FlgW.toVariant());
            if (r.FlgC) ins.bindInt(25, *r.FlgC);
            ins.bind(26, l.FlgX.toVariant());
        }
        ins.exec();
    }
    t.commit();
}

std::vector<FormRow> buildVoucherForms(Database& www, Database& aaa, const std::vector<PrintLine>& lines,
                                       const VoucherPrintOptions& o)
{
    const Layout& lay = layout(o.layout);
    // Thinning runs before the layout, so a voucher's form count reflects only the lines that
    // remain.
    auto rows = buildForms(o.thinApportioned ? thinApportioned(lines) : lines, {lay.perForm, o.kindByAccounts},
                           chartKinds(aaa), departmentNames(aaa));
    // The layout at index 5 keeps each row's own kind, while every other layout turns a voucher
    // that mixes kinds into a 振替 voucher.
    if (o.layout != 5) settleVoucherKinds(rows);
    writeWTBL8(www, rows);
    return rows;
}

QString voucherDateFormat(int warekiFlg)
{
    // warekiFlg 0 selects the first pattern; any other value, negative ones included, selects the
    // second.
    return warekiFlg == 0 ? QStringLiteral("ggee年mm月dd日") : QStringLiteral("yyyy年mm月dd日");
}

QString bareAccountName(const QString& name)
{
    return masters::pathPartName(name);
}

std::vector<ChartRow> loadChart(Database& chart)
{
    std::vector<ChartRow> rows;
    // Ordering by code matters because accountPath walks backward from an account's row to find
    // its headings.
    auto q = chart.query(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgE FROM kamoku ORDER BY code"));
    while (q.next()) rows.push_back({q.toString(0), q.toString(1), int(q.toInt(2)), int(q.toInt(3))});
    return rows;
}

// From the account's row the walk goes backward. The first FlgA 2 row gives kou, and the nearest
// FlgA 3 row gives kan and kan1 and ends the walk. Only when the account's FlgE is 1 does the
// first FlgA 1 row replace moku, with the account's own name moving to setu. Example: 100 (FlgA
// 3), 110 (FlgA 2), 111 (FlgA 1) and 1111 (FlgE 1) give kan of 100, kou of 110, moku of 111, setu
// and moku1 of 1111. An unknown code gives an empty path.
AccountPath accountPath(const std::vector<ChartRow>& chart, const QString& code)
{
    AccountPath p;
    auto it = std::find_if(chart.begin(), chart.end(), [&](const ChartRow& r) { return r.code == code; });
    if (it == chart.end()) return p;
    const bool small = it->flgE == 1;
    p.moku = bareAccountName(it->name);
    if (small) p.setu = p.moku;
    p.moku1 = it->code;
    bool mokuSet = false, kouSet = false;
    for (auto back = std::make_reverse_iterator(it); back != chart.rend(); ++back) {
        if (back->flgA == 1 && small && !mokuSet) {
            p.moku = bareAccountName(back->name);
            mokuSet = true;
        } else if (back->flgA == 2 && !kouSet) {
            p.kou = bareAccountName(back->name);
            kouSet = true;
        } else if (back->flgA == 3) {
            p.kan = bareAccountName(back->name);
            p.kan1 = back->code;
            break;
        }
    }
    return p;
}

void buildMembersJournal(core::TDM& dm)
{
    core::SharedState& st = dm.state();
    // InputBumon is cleared before the member total is built, and the current department number
    // and code are set to 0 only after it.
    st.InputBumon = 0;
    dm.WdenpyoMakeTotal(core::deptsel::memberCodes(dm.AAA()));
    st.CurBumonNo = 0;
    st.CurBumonCode = QStringLiteral("0");
}

}  // namespace pel::journal::print
