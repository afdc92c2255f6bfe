#include "statements/tax/ConsumptionTax.h"

#include "core/dm/DM.h"
#include "core/dm/WorkJournal.h"
#include "core/settings/Regist.h"
#include "engine/Calc1.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;
using pel::db::FieldDef;
using pel::db::Params;
using pel::db::Query;
using pel::db::Statement;
using pel::db::TableDef;
using pel::db::Transaction;

namespace {

// ---- the voucher query --------------------------------------------------------------------------

// The taxed department lines of the period with both accounts' flags (NULL flags when an account
// is not in the work chart).
const QString kVoucherQuery = QStringLiteral(
    "SELECT denpyou1.SNo, denpyou1.Sub_No, denpyou1.hizuke, denpyou1.Lcode, denpyou1.Rcode,"
    " denpyou1.Lkingaku, denpyou1.Rkingaku, denpyou1.LflgS, denpyou1.RflgS, denpyou1.FlgX,"
    " k1.FlgC LC, k2.FlgC RC, k1.科目名 Lkamoku, k2.科目名 Rkamoku,"
    " k1.FlgF LF, k2.FlgF RF, k1.FlgB LB, k2.FlgB RB, k1.code LK, k2.code RK,"
    " denpyou1.tekiyou1, denpyou1.tekiyou2"
    " FROM denpyou1 LEFT JOIN kamoku AS k1 ON denpyou1.Lcode = k1.code"
    " LEFT JOIN kamoku AS k2 ON denpyou1.Rcode = k2.code"
    " WHERE denpyou1.FlgT > 0 AND denpyou1.hizuke >= :PM1 AND denpyou1.hizuke <= :PM2"
    // In key order, so that the running numbers of the detail list do not depend on the plan.
    " ORDER BY denpyou1.SNo, denpyou1.Sub_No, denpyou1.FlgT");

enum Col {
    cSNo, cSub, cHizuke, cLcode, cRcode, cLkin, cRkin, cLflgS, cRflgS, cFlgX,
    cLC, cRC, cLkamoku, cRkamoku, cLF, cRF, cLB, cRB, cLK, cRK, cTek1, cTek2
};

std::optional<int> optInt(const Statement& q, int i)
{
    if (q.isNull(i)) return std::nullopt;
    return int(q.toInt(i));
}

QVariant toVariant(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant toVariant(const std::optional<Currency>& v) { return v ? QVariant::fromValue(*v) : QVariant(); }

// One side of a voucher line as the query gives it.
struct Side {
    bool debit = true;
    QString code;
    bool found = false;          // the account is in the work chart
    std::optional<int> flgB;
    std::optional<int> flgC;
    std::optional<int> flgF;
    std::optional<int> category;  // LflgS / RflgS
    Currency amount;
    QString name;
};

Side side(const Query& q, bool debit)
{
    Side s;
    s.debit = debit;
    s.code = q.toString(debit ? cLcode : cRcode);
    s.found = !q.isNull(debit ? cLK : cRK);
    s.flgB = optInt(q, debit ? cLB : cRB);
    s.flgC = optInt(q, debit ? cLC : cRC);
    s.flgF = optInt(q, debit ? cLF : cRF);
    s.category = optInt(q, debit ? cLflgS : cRflgS);
    s.amount = q.toCurrency(debit ? cLkin : cRkin);
    s.name = q.toString(debit ? cLkamoku : cRkamoku);
    return s;
}

// Runs the voucher query and hands every row to fn.
template <class Fn>
void forEachVoucherLine(Database& www, const QDate& start, const QDate& end, Fn fn)
{
    Query q = www.query(kVoucherQuery, Params::named({{QStringLiteral(":PM1"), start},
                                                      {QStringLiteral(":PM2"), end}}));
    while (q.next()) fn(q);
}

// ---- standard-method columns --------------------------------------------------------------------

// The amount columns of both standard tables in layout order; index 0 is the total kin.
const std::vector<QString>& standardAmountColumns()
{
    static const std::vector<QString> cols = [] {
        std::vector<QString> c{QStringLiteral("kin")};
        for (int i = 0; i <= 15; ++i) c.push_back(QStringLiteral("kin%1").arg(i));
        for (int i : {21, 22, 23, 24, 31, 32, 33, 41, 42, 43, 44, 51, 52, 53})
            c.push_back(QStringLiteral("kin%1").arg(i));
        return c;
    }();
    return cols;
}

// Index into standardAmountColumns() of a category's column, -1 when it only reaches kin.
int standardColumnIndex(int category)
{
    if (category >= 0 && category <= 9) return 1 + category;
    switch (category) {
    case 11: case 12: case 13: return 1 + category;
    case 21: case 22: case 23: case 24: return 17 + (category - 21);
    case 31: case 32: case 33: return 21 + (category - 31);
    case 41: case 42: case 43: case 44: return 24 + (category - 41);
    case 51: case 52: case 53: return 28 + (category - 51);
    default: return -1;
    }
}

using StandardCells = std::array<std::optional<Currency>, 31>;

// Adds a signed side amount to kin and the category's column.
void addStandard(StandardCells& cells, int category, Currency amount)
{
    auto add = [&](int i) { cells[i] = cells[i].value_or(Currency()) + amount; };
    add(0);
    if (const int i = standardColumnIndex(category); i >= 0) add(i);
}

QList<FieldDef> standardAmountFields()
{
    QList<FieldDef> f;
    for (const QString& c : standardAmountColumns()) f << pel::db::Money(c);
    return f;
}

TableDef summaryTableDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9a");
    t.fields << VarChar(QStringLiteral("code"), 5) << Int(QStringLiteral("flgC"))
             << VarChar(QStringLiteral("kamoku"), 40) << Int(QStringLiteral("flgF"));
    t.fields << standardAmountFields();
    t.fields << Int(QStringLiteral("kubun")) << Int(QStringLiteral("FlgX"));
    t.key = QStringList{QStringLiteral("code")};
    return t;
}

TableDef detailTableDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9b");
    // denpyoNo holds the whole "990001-01": voucher numbers of six digits keep their line number.
    t.fields << Int(QStringLiteral("SNo")) << VarChar(QStringLiteral("denpyoNo"), 10)
             << VarChar(QStringLiteral("code"), 5) << VarChar(QStringLiteral("kamoku"), 20)
             << Int(QStringLiteral("flgC")) << Int(QStringLiteral("flgB"))
             << VarChar(QStringLiteral("tekiyo"), 80);
    t.fields << standardAmountFields();
    t.fields << DateF(QStringLiteral("hizuke")) << Int(QStringLiteral("kubun"))
             << Flt(QStringLiteral("zeikubun")) << Int(QStringLiteral("FlgX"));
    t.key = QStringList{QStringLiteral("SNo")};
    return t;
}

QString insertSql(const TableDef& t)
{
    QStringList names, marks;
    for (const FieldDef& f : t.fields) {
        names << Database::quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(Database::quoteIdent(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void recreate(Database& www, const TableDef& t)
{
    www.dropTable(t.name);
    www.createTable(t);
}

// ---- standard method: both tables from the rows of a work journal ------------------------------

// An account of the work chart as the standard tables read it.
struct ChartAccount {
    std::optional<int> flgB;
    std::optional<int> flgC;
    QString kamoku;       // 科目名 without blanks (WTBL9a)
    QByteArray kamoku20;  // the same cut to 20 characters, UTF-8 (WTBL9b)
};

// The work chart by code, found as the voucher query's join finds it: by the stored text of the
// journal's account code (a NULL code finds nothing).
class ChartIndex {
public:
    explicit ChartIndex(Database& www)
    {
        Query q = www.query(QStringLiteral("SELECT code, 科目名, FlgB, FlgC FROM kamoku"));
        while (q.next()) {
            if (q.stored(0) != Statement::Stored::Text) continue;
            ChartAccount a;
            a.kamoku = pel::text::DelSpaces(q.toString(1));
            a.kamoku20 = a.kamoku.left(20).toUtf8();
            a.flgB = optInt(q, 2);
            a.flgC = optInt(q, 3);
            accounts_.emplace(std::string(q.utf8(0)), std::move(a));
        }
    }

    const ChartAccount* find(const Statement& st, int col) const
    {
        if (st.stored(col) != Statement::Stored::Text) return nullptr;
        const std::string_view code = st.utf8(col);
        key_.assign(code.data(), code.size());
        const auto it = accounts_.find(key_);
        return it == accounts_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, ChartAccount> accounts_;
    mutable std::string key_;
};

int requiredColumn(const Statement& st, const char* name)
{
    const int i = st.columnIndex(QLatin1StringView(name));
    if (i < 0)
        throw pel::db::DbError(QStringLiteral("フィールド %1 が見つかりません。").arg(QLatin1StringView(name)),
                               pel::db::DbError::Kind::NoSuchField);
    return i;
}

// Where the standard tables find a journal line's values in a statement over a journal table.
struct LineColumns {
    explicit LineColumns(const Statement& st)
        : SNo(requiredColumn(st, "SNo")), Sub(requiredColumn(st, "Sub_No")),
          hizuke(requiredColumn(st, "hizuke")), Lcode(requiredColumn(st, "Lcode")),
          Rcode(requiredColumn(st, "Rcode")), Lkin(requiredColumn(st, "Lkingaku")),
          Rkin(requiredColumn(st, "Rkingaku")), LflgS(requiredColumn(st, "LflgS")),
          RflgS(requiredColumn(st, "RflgS")), FlgX(requiredColumn(st, "FlgX")),
          tek1(requiredColumn(st, "tekiyou1")), tek2(requiredColumn(st, "tekiyou2"))
    {
    }
    int SNo, Sub, hizuke, Lcode, Rcode, Lkin, Rkin, LflgS, RflgS, FlgX, tek1, tek2;
};

// The side's amount signed by its account's natural side: a debit adds to a debit-natured account,
// a credit to a credit-natured one; the other way round it subtracts. Other FlgC: nothing.
std::optional<Currency> signedBy(const std::optional<int>& flgC, bool debit, Currency amount)
{
    if (!flgC || (*flgC != 0 && *flgC != 1)) return std::nullopt;
    return (*flgC == 0) == debit ? amount : -amount;
}

// WTBL9a and WTBL9b built from the rows of a work journal, in the voucher query's order: every
// journal line of the period with rows is announced by line(), then each of its rows by row()
// with the row's amounts. The summary is kept in memory and written by finish(); every detail row
// is written at once through a prepared insert of only the columns it fills. The caller holds the
// transaction on the work folder.
class StandardTables {
public:
    // summary / detail: which tables to build (dm is needed for the detail's tax factors).
    StandardTables(Database& www, pel::core::TDM* dm, bool summary, bool detail)
        : www_(www), dm_(dm), summary_(summary), detail_(detail), chart_(www)
    {
        if (summary_) recreate(www_, summaryTableDef());
        if (detail_) recreate(www_, detailTableDef());
    }

    void line(const Statement& st, const LineColumns& c)
    {
        if (detail_) flushDetail();
        sides_[0] = sideOf(st, c.Lcode, c.LflgS, 0);
        sides_[1] = sideOf(st, c.Rcode, c.RflgS, 1);
        const std::optional<int> flgX = optInt(st, c.FlgX);
        if (summary_) {
            for (int i = 0; i < 2; ++i) {
                SideOfLine& s = sides_[i];
                const ChartAccount* a = s.code->account;
                if (!a || a->flgB.value_or(0) < 1) continue;  // not taken
                SummaryRow& r = summaryOf(*s.code);
                if (i == 0) r.kubun = s.category;
                else r.FlgX = flgX;
                s.summary = &r;
            }
        }
        if (detail_) {
            const DateOf& d = dateOf(st, c.hizuke);
            if (d.date != factorsOf_ || !factorsOf_.isValid()) {
                dm_->ConstInitil2(d.date);  // the tax factors follow each line's date
                factorsOf_ = d.date;
            }
            grossFactor_ = dm_->state().TaxGrossFactor;
            hizuke_ = &d.iso;
            setDenpyoNo(st.toInt(c.SNo), st.toInt(c.Sub));
            setTekiyo(st, c.tek1, c.tek2);
            flgX_ = flgX;
        }
    }

    void row(Currency debit, Currency credit)
    {
        for (int i = 0; i < 2; ++i) {
            const SideOfLine& s = sides_[i];
            if (!s.category) continue;  // adds nothing, lists nothing
            const std::optional<Currency> amount = signedBy(s.flgC, i == 0, i == 0 ? debit : credit);
            if (s.summary && amount) {
                addStandard(s.summary->cells, *s.category, *amount);
                if (!s.summary->flgF) s.summary->flgF = s.category;
            }
            if (detail_) pending_[std::size_t(i)].push_back({++running_, amount});
        }
    }

    void finish()
    {
        if (detail_) flushDetail();
        if (!summary_) return;
        const QString sql = insertSql(summaryTableDef());
        for (const auto& [code, r] : summary_rows_) {
            QVariantList v{code, toVariant(r.flgC), r.kamoku, toVariant(r.flgF)};
            for (const auto& c : r.cells) v << toVariant(c);
            v << toVariant(r.kubun) << toVariant(r.FlgX);
            www_.exec(sql, Params(v));
        }
    }

private:
    struct SummaryRow {
        std::optional<int> flgC;
        QString kamoku;
        std::optional<int> flgF;
        StandardCells cells;
        std::optional<int> kubun;
        std::optional<int> FlgX;
    };
    // An account code as the journal holds it, with what both tables need of it.
    struct CodeOf {
        QString code;
        QByteArray utf8;
        const ChartAccount* account = nullptr;
        SummaryRow* summary = nullptr;  // its WTBL9a row, once made
    };
    struct SideOfLine {
        CodeOf* code = nullptr;
        std::optional<int> flgC;
        std::optional<int> category;
        SummaryRow* summary = nullptr;  // the WTBL9a row when the account is taken
    };
    struct DateOf {
        QDate date;
        QByteArray iso;  // as the date is written: ISO text, empty for no date
    };

    void fill(CodeOf& c, const Statement& st, int col) const
    {
        c.code = st.toString(col);
        c.utf8 = c.code.toUtf8();
        c.account = chart_.find(st, col);
        c.summary = nullptr;
    }

    // Codes are looked up once by their stored text (or once for NULL); anything else each time.
    CodeOf& codeOf(const Statement& st, int col, int side)
    {
        switch (st.stored(col)) {
        case Statement::Stored::Text: {
            const std::string_view text = st.utf8(col);
            key_.assign(text.data(), text.size());
            auto [it, added] = codes_.try_emplace(key_);
            if (added) fill(it->second, st, col);
            return it->second;
        }
        case Statement::Stored::Null:
            if (!nullCodeFilled_) {
                fill(nullCode_, st, col);
                nullCodeFilled_ = true;
            }
            return nullCode_;
        default:
            fill(otherCode_[std::size_t(side)], st, col);
            return otherCode_[std::size_t(side)];
        }
    }

    SummaryRow& summaryOf(CodeOf& c)
    {
        if (c.summary) return *c.summary;
        auto [it, added] = summary_rows_.try_emplace(c.code);
        if (added) {
            it->second.flgC = c.account->flgC;
            it->second.kamoku = c.account->kamoku;
        }
        c.summary = &it->second;
        return it->second;
    }

    SideOfLine sideOf(const Statement& st, int codeCol, int categoryCol, int side)
    {
        SideOfLine s;
        s.code = &codeOf(st, codeCol, side);
        if (s.code->account) s.flgC = s.code->account->flgC;
        s.category = optInt(st, categoryCol);
        return s;
    }

    const DateOf& dateOf(const Statement& st, int col)
    {
        const auto make = [&](DateOf& d) {
            d.date = st.toDate(col);
            d.iso = d.date.toString(Qt::ISODate).toUtf8();
        };
        if (st.stored(col) != Statement::Stored::Text) {
            make(otherDate_);
            return otherDate_;
        }
        const std::string_view text = st.utf8(col);
        key_.assign(text.data(), text.size());
        auto [it, added] = dates_.try_emplace(key_);
        if (added) make(it->second);
        return it->second;
    }

    // "%.5d-%.2d" of the voucher and line number.
    void setDenpyoNo(qint64 sno, qint64 sub)
    {
        if (sno >= 0 && sub >= 0 && sno <= INT_MAX && sub <= INT_MAX) {
            char buf[32];
            const int n = std::snprintf(buf, sizeof buf, "%.5d-%.2d", int(sno), int(sub));
            denpyoNo_.resize(n);
            std::memcpy(denpyoNo_.data(), buf, std::size_t(n));
        } else {
            denpyoNo_ = QString::asprintf("%.5d-%.2d", int(sno), int(sub)).toUtf8();
        }
    }

    // tekiyou1, one blank, tekiyou2: the stored bytes when they are plain UTF-8 text (what reading
    // them as text and writing them back gives), otherwise through text.
    void setTekiyo(const Statement& st, int tek1, int tek2)
    {
        const auto plain = [&](int col) {
            const Statement::Stored k = st.stored(col);
            if (k == Statement::Stored::Null) return true;
            if (k != Statement::Stored::Text) return false;
            const std::string_view b = st.utf8(col);
            return !b.starts_with("\xEF\xBB\xBF") && QByteArrayView(b.data(), qsizetype(b.size())).isValidUtf8();
        };
        if (plain(tek1) && plain(tek2)) {
            const std::string_view a = st.utf8(tek1), b = st.utf8(tek2);
            tekiyo_.clear();
            tekiyo_.append(a.data(), qsizetype(a.size())).append(' ').append(b.data(), qsizetype(b.size()));
        } else {
            tekiyo_ = (st.toString(tek1) + QLatin1Char(' ') + st.toString(tek2)).toUtf8();
        }
    }

    // The detail rows of one side of a line share every value but their number and amount (the
    // member rows of an apportioned line): they wait until the line is complete and are written
    // together, up to kGroup rows by one insert of only the columns they fill (the others stay
    // NULL), the shared values bound once.
    struct PendingRow {
        int SNo = 0;
        std::optional<Currency> amount;
    };
    static constexpr int kGroup = 40;

    // The insert of `rows` rows whose amount lands in column `column` of the standard amounts
    // (0: kin only, or no amount at all).
    Statement& groupInsert(int column, int rows)
    {
        auto [it, added] = groupInserts_.try_emplace({column, rows});
        if (added) {
            QStringList names{QStringLiteral("denpyoNo"), QStringLiteral("tekiyo"), QStringLiteral("hizuke"),
                              QStringLiteral("FlgX"),     QStringLiteral("code"),   QStringLiteral("kamoku"),
                              QStringLiteral("flgC"),     QStringLiteral("kubun"),  QStringLiteral("zeikubun"),
                              QStringLiteral("SNo"),      QStringLiteral("kin")};
            if (column > 0) names << standardAmountColumns()[std::size_t(column)];
            QStringList quoted;
            for (const QString& n : names) quoted << Database::quoteIdent(n);
            QStringList values;
            for (int r = 0; r < rows; ++r) {
                const int sno = kShared + 1 + 2 * r;
                QString v = QStringLiteral("(?1,?2,?3,?4,?5,?6,?7,?8,?9,?%1,?%2").arg(sno).arg(sno + 1);
                if (column > 0) v += QStringLiteral(",?%1").arg(sno + 1);
                values << v + QLatin1Char(')');
            }
            it->second = Statement(www_, QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                             .arg(Database::quoteIdent(QStringLiteral("WTBL9b")),
                                                  quoted.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        }
        return it->second;
    }
    static constexpr int kShared = 9;  // parameters shared by the rows of one insert

    static std::string_view bytes(const QByteArray& b) { return {b.constData(), std::size_t(b.size())}; }

    // Writes the waiting rows of the current line.
    void flushDetail()
    {
        for (int i = 0; i < 2; ++i) {
            std::vector<PendingRow>& rows = pending_[std::size_t(i)];
            if (rows.empty()) continue;
            const SideOfLine& s = sides_[std::size_t(i)];
            const bool debit = i == 0;
            // Whether the side has an amount depends on its account alone: the same for every row.
            const int column = rows.front().amount ? std::max(standardColumnIndex(*s.category), 0) : 0;
            for (std::size_t from = 0; from < rows.size(); from += kGroup) {
                const int n = int(std::min<std::size_t>(kGroup, rows.size() - from));
                Statement& st = groupInsert(column, n);
                st.bindUtf8(1, bytes(denpyoNo_));
                st.bindUtf8(2, bytes(tekiyo_));
                st.bindUtf8(3, bytes(*hizuke_));
                if (flgX_) st.bindInt(4, *flgX_);
                else st.bindNull(4);
                st.bindUtf8(5, bytes(s.code->utf8));
                st.bindUtf8(6, s.code->account ? bytes(s.code->account->kamoku20) : std::string_view());
                if (s.flgC) st.bindInt(7, *s.flgC);
                else st.bindNull(7);
                st.bindInt(8, *s.category);
                if (debit) st.bindNull(9);
                else st.bindDouble(9, grossFactor_);
                for (int r = 0; r < n; ++r) {
                    const PendingRow& row = rows[from + std::size_t(r)];
                    st.bindInt(kShared + 1 + 2 * r, row.SNo);
                    if (row.amount) st.bindCurrency(kShared + 2 + 2 * r, *row.amount);
                    else st.bindNull(kShared + 2 + 2 * r);
                }
                st.exec();
            }
            rows.clear();
        }
    }

    Database& www_;
    pel::core::TDM* dm_;
    bool summary_, detail_;
    ChartIndex chart_;
    std::map<QString, SummaryRow> summary_rows_;
    std::array<SideOfLine, 2> sides_;
    std::unordered_map<std::string, CodeOf> codes_;
    CodeOf nullCode_;
    bool nullCodeFilled_ = false;
    std::array<CodeOf, 2> otherCode_;
    std::unordered_map<std::string, DateOf> dates_;
    DateOf otherDate_;
    std::string key_;
    // the current line's detail values
    const QByteArray* hizuke_ = nullptr;
    QByteArray denpyoNo_, tekiyo_;
    std::optional<int> flgX_;
    double grossFactor_ = 0;
    QDate factorsOf_;
    int running_ = 0;
    std::array<std::vector<PendingRow>, 2> pending_;
    std::map<std::pair<int, int>, Statement> groupInserts_;
};

// The work-journal rows of the voucher query (a department of the period), in its order.
const QString kWorkRowsQuery = QStringLiteral(
    "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, LflgS, RflgS, FlgX, tekiyou1, tekiyou2"
    " FROM denpyou1 WHERE FlgT > 0 AND hizuke >= ?1 AND hizuke <= ?2 ORDER BY SNo, Sub_No, FlgT");

// The tables chosen, from the work journal, in one transaction.
void standardTablesFromWorkJournal(Database& www, pel::core::TDM* dm, const QDate& start, const QDate& end,
                                   bool summary, bool detail)
{
    Transaction tx(www);
    StandardTables tables(www, dm, summary, detail);
    {
        Statement q(www, kWorkRowsQuery);
        q.bind(1, start).bind(2, end);
        const LineColumns c(q);
        // The departments' rows of one journal line come together (the query's order) and share
        // the line's values: the line is announced once, so its rows are written together.
        qint64 lastSNo = 0, lastSub = 0;
        bool first = true;
        while (q.next()) {
            const qint64 sno = q.toInt(c.SNo), sub = q.toInt(c.Sub);
            if (first || sno != lastSNo || sub != lastSub) {
                tables.line(q, c);
                lastSNo = sno;
                lastSub = sub;
                first = false;
            }
            tables.row(q.toCurrency(c.Lkin), q.toCurrency(c.Rkin));
        }
    }
    tables.finish();
    tx.commit();
}

// ---- simplified method -------------------------------------------------------------------------

// kin, kin0 … kin12, akin …, bkin …: 14 cells per kind.
constexpr int kSimplifiedCells = 14;
using SimplifiedCells = std::array<std::optional<Currency>, 3 * kSimplifiedCells>;

TableDef simplifiedSummaryDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9");
    t.fields << VarChar(QStringLiteral("code"), 5) << VarChar(QStringLiteral("kamoku"), 40);
    for (const char* p : {"kin", "akin", "bkin"}) {
        t.fields << Money(QString::fromLatin1(p));
        for (int i = 0; i <= 12; ++i) t.fields << Money(QString::fromLatin1(p) + QString::number(i));
    }
    t.key = QStringList{QStringLiteral("code")};
    return t;
}

TableDef simplifiedDetailDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9b");
    t.fields << Int(QStringLiteral("SNo")) << VarChar(QStringLiteral("code"), 5)
             << VarChar(QStringLiteral("kamoku"), 40) << VarChar(QStringLiteral("FlgS"), 5)
             << VarChar(QStringLiteral("tekiyo"), 60) << Money(QStringLiteral("kin"))
             << DateF(QStringLiteral("hizuke"));
    t.key = QStringList{QStringLiteral("SNo")};
    return t;
}

}  // namespace

// ---- arithmetic ---------------------------------------------------------------------------------

int roundingOffsetTenths(TaxRounding r)
{
    switch (r) {
    case TaxRounding::HalfUp: return 5;
    case TaxRounding::Up: return 9;
    case TaxRounding::Down: break;
    }
    return 0;
}

QString roundingName(TaxRounding r)
{
    switch (r) {
    case TaxRounding::HalfUp: return QStringLiteral("四捨五入");
    case TaxRounding::Up: return QStringLiteral("切り上げ");
    case TaxRounding::Down: break;
    }
    return QStringLiteral("切り捨て");
}

int simplifiedRatePercent(int category) { return category >= 1 && category <= 6 ? 8 : 10; }

int simplifiedMultTenths(int category)
{
    if (category >= 1 && category <= 6) return category;
    if (category >= 7 && category <= 12) return category - 6;
    return 0;
}

QString simplifiedClassText(int category)
{
    if (category < 1 || category > 12) return {};
    const int rate = 100 - 10 * simplifiedMultTenths(category);
    return QStringLiteral("仕入率%1％(%2%)").arg(rate).arg(simplifiedRatePercent(category));
}

SimplifiedSplit simplifiedSplit(Currency amount, int category, TaxRounding rounding)
{
    // In ten-thousandths of a yen: A = raw / S. With p the rate in per cent and o the offset in
    // tenths, E = trunc((1000·A + o·(100+p)) / (10·(100+p))) and T = trunc((E·k·p + 100·o) / 1000).
    const __int128 S = Currency::Scale;
    const __int128 p = simplifiedRatePercent(category);
    const __int128 k = simplifiedMultTenths(category);
    const __int128 o = roundingOffsetTenths(rounding);
    const __int128 raw = amount.raw();
    const __int128 e = (1000 * raw + o * (100 + p) * S) / (10 * (100 + p) * S);  // C++ truncates toward zero
    const __int128 t = (e * k * p + 100 * o) / 1000;
    return {Currency::fromYen(std::int64_t(e)), Currency::fromYen(std::int64_t(t))};
}

QString standardColumn(int category)
{
    const int i = standardColumnIndex(category);
    return i < 0 ? QString() : standardAmountColumns()[std::size_t(i)];
}

// ---- runs ---------------------------------------------------------------------------------------

void writeTaxPeriod(pel::core::TDM& dm, const QDate& start, const QDate& end)
{
    pel::core::setWorkPeriod(dm, start, end);
}

void readTaxPeriod(pel::core::TDM& dm, QDate& start, QDate& end)
{
    start = dm.period().S;
    end = dm.period().E;
}

void MakeTaxWorkVouchers(pel::core::TDM& dm)
{
    dm.WkamokuCopy();
    dm.WWW().emptyTable(QStringLiteral("denpyou1"));
    // An input department replaces the work journal; a total department's journal holds its
    // members' lines (the members of the user's choice, in code order) and leaves CurBumonNo and
    // CurBumonCode on the last of them.
    pel::engine::TCalc1(dm).makeDenpyou();
}

void MakeTaxSummaryTable(Database& www, const QDate& start, const QDate& end)
{
    standardTablesFromWorkJournal(www, nullptr, start, end, true, false);
}

void MakeTaxDetailTable(pel::core::TDM& dm, const QDate& start, const QDate& end)
{
    standardTablesFromWorkJournal(dm.WWW(), &dm, start, end, false, true);
}

bool buildsTotalJournal(const pel::core::SharedState& st)
{
    // As the work-journal build decides: an input department (or the new-year run) has its own.
    return !(st.InputBumon > 0 || st.NewYearMode == 1);
}

void MakeTaxTablesOfTotal(pel::core::TDM& dm, const QDate& start, const QDate& end)
{
    Database& aaa = dm.AAA();
    Database& www = dm.WWW();
    dm.WkamokuCopy();
    const std::vector<int> members = pel::engine::includedMembers(aaa);

    pel::core::WorkJournalSource src;
    src.journal = &aaa;
    src.ratios = &aaa;
    src.work = &www;
    // The voucher query's period test on the line's stored date: text between the two ISO dates.
    const QByteArray from = start.toString(Qt::ISODate).toUtf8();
    const QByteArray to = end.toString(Qt::ISODate).toUtf8();
    const auto inPeriod = [&](const Statement& line, int col) {
        if (line.stored(col) != Statement::Stored::Text) return false;
        const std::string_view d = line.utf8(col);
        return d >= std::string_view(from.constData(), std::size_t(from.size()))
               && d <= std::string_view(to.constData(), std::size_t(to.size()));
    };

    pel::core::WorkJournalResult result;
    {
        Transaction tx(www);
        www.emptyTable(QStringLiteral("denpyou1"));
        StandardTables tables(www, &dm, true, true);
        Transaction read(aaa, Transaction::Mode::Deferred);
        std::optional<LineColumns> c;
        result = pel::core::forEachTotalJournalRow(
            src, members, [&](const Statement& line, const std::vector<pel::core::TotalJournalRow>& rows) {
                if (rows.empty()) return;
                if (!c) c.emplace(line);
                if (!inPeriod(line, c->hizuke)) return;
                tables.line(line, *c);
                const Currency debit = line.toCurrency(c->Lkin);
                const Currency credit = line.toCurrency(c->Rkin);
                for (const pel::core::TotalJournalRow& r : rows)
                    tables.row(r.debit.value_or(debit), r.credit.value_or(credit));
            });
        read.commit();
        tables.finish();
        tx.commit();
    }
    // As the member-by-member build: the last member stays current.
    pel::core::SharedState& st = dm.state();
    int last = -1;
    for (int m : members) last = std::max(last, m);
    if (last > 0) {
        st.CurBumonNo = last;
        st.CurBumonCode = QString::number(last);
    }
    dm.warnUnapportioned(result);
}

void runStandardMethod(pel::core::TDM& dm, const QDate& start, const QDate& end)
{
    writeTaxPeriod(dm, start, end);
    if (buildsTotalJournal(dm.state())) {
        MakeTaxTablesOfTotal(dm, start, end);
    } else {
        MakeTaxWorkVouchers(dm);
        standardTablesFromWorkJournal(dm.WWW(), &dm, start, end, true, true);
    }
    dm.ConstInitil2(start);
}

void MakeSimplifiedTables(Database& www, const QDate& start, const QDate& end, TaxRounding rounding)
{
    struct Row {
        QString kamoku;
        SimplifiedCells cells;
    };
    std::map<QString, Row> summary;

    const TableDef sumDef = simplifiedSummaryDef();
    const TableDef detDef = simplifiedDetailDef();
    const QString detSql = insertSql(detDef);
    Transaction tx(www);
    recreate(www, sumDef);
    recreate(www, detDef);
    int running = 0;
    forEachVoucherLine(www, start, end, [&](const Query& q) {
        const QDate hizuke = q.toDate(cHizuke);
        const QString tekiyo = q.toString(cTek1);
        for (bool debit : {true, false}) {
            const Side s = side(q, debit);
            if (!s.flgF) continue;  // an account without a tax class takes no part
            const int n = s.category.value_or(0);
            const QString kamoku = pel::text::DelSpaces(s.name);
            if (s.flgC == 1) {
                Row& r = summary[s.code];
                r.kamoku = kamoku;
                if (n >= 0 && n <= 12) {
                    const SimplifiedSplit split = simplifiedSplit(s.amount, n, rounding);
                    // A credit adds to the sales account, a debit (a return) subtracts.
                    const auto add = [&](int cell, Currency value) {
                        r.cells[cell] = r.cells[cell].value_or(Currency()) + (debit ? -value : value);
                    };
                    // kin, akin, bkin for category 0; kinN and kin0 (likewise a, b) for 1..12.
                    const std::vector<int> targets = n == 0 ? std::vector<int>{0} : std::vector<int>{1 + n, 1};
                    for (int slot : targets) {
                        add(slot, s.amount);
                        add(kSimplifiedCells + slot, split.excludingTax);
                        add(2 * kSimplifiedCells + slot, split.tax);
                    }
                }
            }
            std::optional<Currency> kin;
            if (s.flgC == 0) kin = debit ? s.amount : -s.amount;
            else if (s.flgC == 1) kin = debit ? -s.amount : s.amount;
            www.exec(detSql, Params(QVariantList{++running, s.code, kamoku, QString::number(n), tekiyo,
                                                 toVariant(kin), hizuke}));
        }
    });

    const QString sumSql = insertSql(sumDef);
    for (const auto& [code, r] : summary) {
        QVariantList v{code, r.kamoku};
        for (const auto& c : r.cells) v << toVariant(c);
        www.exec(sumSql, Params(v));
    }
    tx.commit();
}

void runSimplifiedMethod(pel::core::TDM& dm, const QDate& start, const QDate& end, TaxRounding rounding)
{
    writeTaxPeriod(dm, start, end);
    MakeTaxWorkVouchers(dm);
    dm.ConstInitil2(start);
    MakeSimplifiedTables(dm.WWW(), start, end, rounding);
}

// ---- saved rounding -----------------------------------------------------------------------------

TaxRounding loadRounding(Database& hm)
{
    const core::RegistRow r = core::readRegist(hm, kSimplifiedRegistId);
    if (!r.exists) return TaxRounding::Down;
    const QVariant p1 = r.P(1);
    if (p1.isNull()) return TaxRounding::HalfUp;
    const int i = p1.toInt();
    return i == 1 ? TaxRounding::Down : i == 2 ? TaxRounding::Up : TaxRounding::HalfUp;
}

void saveRounding(Database& hm, TaxRounding rounding)
{
    core::writeRegist(hm, kSimplifiedRegistId, {{1, int(rounding)}});
}

}  // namespace pel::statements
