/*
 * Searches and corrects journal lines through the work table wdenpyo. run turns the criteria into
 * a condition and reads the matching denpyou1 lines within one deferred transaction of the year.
 * It copies each line, with its account names, into wdenpyo with chkmdy 0, and keeps the rows as
 * read, each line, the vouchers' digests and their deletion counts. setField and lookupName edit
 * wdenpyo rows and mark them chkmdy 1, while cancelRow puts a row back as read. confirm writes the
 * marked rows to denpyou1 only for vouchers that no other clerk changed or deleted since, and
 * reruns the search when some were. checkJournal lists lines with bad accounts in WTBL10 and
 * clears tax categories the chart does not allow.
 */
#include "journal/JournalSearch.h"

#include "core/schema/Catalogue.h"
#include "journal/Dictionary.h"
#include "journal/Voucher.h"
#include "journal/VoucherWrite.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/MoneyText.h"
#include "platform/text/Cp932.h"
#include "platform/text/LibUtil.h"

#include <set>

using pel::db::Currency;

namespace pel::journal {

using db::Params;

namespace {

// NULL reads as empty text and other values are trimmed, so " 0" and "0" compare alike.
QString flag(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The journal fields a correction overwrites, in the order wdenpyo and the search read them.
const QStringList kLineFields = {
    QStringLiteral("SNo"),      QStringLiteral("Sub_No"),   QStringLiteral("hizuke"), QStringLiteral("Lcode"),
    QStringLiteral("Rcode"),    QStringLiteral("LHcode"),   QStringLiteral("RHcode"), QStringLiteral("Lkingaku"),
    QStringLiteral("Rkingaku"), QStringLiteral("tekiyou1"), QStringLiteral("tekiyou2"), QStringLiteral("LflgS"),
    QStringLiteral("RflgS"),    QStringLiteral("FlgT"),     QStringLiteral("FlgU"),   QStringLiteral("FlgV"),
    QStringLiteral("FlgW")};
// In a result row these come after the line fields, at positions kLineFields.size() + i.
const QStringList kNameFields = {QStringLiteral("Lkamokumei"), QStringLiteral("Rkamokumei"),
                                 QStringLiteral("LHkamokumei"), QStringLiteral("RHkamokumei")};

// Each field is quoted as an identifier, so field names are safe to paste into SQL text.
QString columnsOf(const QStringList& fields)
{
    QStringList q;
    for (const QString& f : fields) q << db::Database::quoteIdent(f);
    return q.join(QStringLiteral(", "));
}

// An empty text is stored as NULL, so a cleared field and a never-filled one look the same.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

// A postable account has FlgA "0", is not FlgB 2 with FlgH from 21 to 79, and does not have FlgG
// 31. For example, FlgB 2 with FlgH 50 is not postable.
bool isPostableAccount(const QVariant& flgA, const QVariant& flgB, const QVariant& flgH, const QVariant& flgG)
{
    const int h = flgH.toInt();
    return flag(flgA) == QLatin1String("0") && !(flgB.toInt() == 2 && h >= 21 && h <= 79) && flgG.toInt() != 31;
}

// This applies the same rule as above to a chart row that already holds integers.
bool isPostableAccount(const chart::ChartRow& account)
{
    const int h = account.flgH;
    return account.flgA == 0 && !(account.flgB == 2 && h >= 21 && h <= 79) && account.flgG != 31;
}

// This rule is narrower than postable: FlgH runs only from 21 to 49 and FlgG is not looked at. A
// FlgH of 60 therefore passes the check even though it is not postable.
bool checkRefusesAccount(const QVariant& flgA, const QVariant& flgB, const QVariant& flgH)
{
    const int h = flgH.toInt();
    return flag(flgA) != QLatin1String("0") || (flgB.toInt() == 2 && h >= 21 && h <= 49);
}

// ---- line list ---------------------------------------------------------------------------------

LineQuery lineListQuery(LineOrder order, const std::optional<int>& dept, const QDate& day)
{
    // The joins are LEFT, so a line whose codes are unknown still lists, with NULL names.
    LineQuery q;
    q.sql = QStringLiteral(
        "SELECT denpyou1.SNo AS SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2, "
        "LK.\"科目名\" AS Lkamokumei, RK.\"科目名\" AS Rkamokumei, denpyou1.FlgT AS FlgT, LHcode, RHcode, "
        "LHK.\"補助科目名\" AS LHkamokumei, RHK.\"補助科目名\" AS RHkamokumei, LflgS, RflgS, denpyou1.FlgU AS FlgU "
        "FROM denpyou1 "
        "LEFT JOIN kamoku LK ON Lcode = LK.code LEFT JOIN kamoku RK ON Rcode = RK.code "
        "LEFT JOIN hojokamoku LHK ON Lcode = LHK.kamoku_CD AND LHcode = LHK.hojo_CD "
        "LEFT JOIN hojokamoku RHK ON Rcode = RHK.kamoku_CD AND RHcode = RHK.hojo_CD");
    QStringList where;
    if (dept) {
        where << QStringLiteral("COALESCE(denpyou1.FlgT, 0) = ?");
        q.params.add(*dept);
    }
    if (day.isValid()) {
        where << QStringLiteral("denpyou1.hizuke = ?");
        // The day is bound as ISO "yyyy-MM-dd" text.
        q.params.add(day.toString(Qt::ISODate));
    }
    if (!where.isEmpty()) q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    q.sql += order == LineOrder::Number ? QStringLiteral(" ORDER BY denpyou1.SNo, denpyou1.Sub_No")
                                        : QStringLiteral(" ORDER BY denpyou1.hizuke, denpyou1.SNo, denpyou1.Sub_No");
    return q;
}

// ---- search condition ----------------------------------------------------------------------------

SqlCondition searchCondition(const SearchCriteria& c)
{
    SqlCondition out;
    QStringList terms;
    // When the same non-empty code is given for both sides, a line matches on either side.
    // Otherwise each given code constrains only its own side. For example, debit "100" with credit
    // "100" gives "(Lcode = ? OR Rcode = ?)", while debit "100" with credit empty gives "Lcode =
    // ?".
    auto pair = [&](const QString& a, const QString& b, const QString& left, const QString& right) {
        if (!a.isEmpty() && !b.isEmpty() && a == b) {
            terms << QStringLiteral("(%1 = ? OR %2 = ?)").arg(left, right);
            out.params.add(a).add(b);
        } else {
            if (!a.isEmpty()) {
                terms << QStringLiteral("%1 = ?").arg(left);
                out.params.add(a);
            }
            if (!b.isEmpty()) {
                terms << QStringLiteral("%1 = ?").arg(right);
                out.params.add(b);
            }
        }
    };
    pair(c.debitCode.trimmed(), c.creditCode.trimmed(), QStringLiteral("denpyou1.Lcode"), QStringLiteral("denpyou1.Rcode"));
    pair(c.debitSub.trimmed(), c.creditSub.trimmed(), QStringLiteral("denpyou1.LHcode"), QStringLiteral("denpyou1.RHcode"));
    // The text must appear in either description, with LIKE's wildcards taken literally through
    // likeContains.
    if (!c.description.isEmpty()) {
        terms << QStringLiteral("(denpyou1.tekiyou1 LIKE ? ESCAPE '\\' OR denpyou1.tekiyou2 LIKE ? ESCAPE '\\')");
        const QString like = likeContains(c.description);
        out.params.add(like).add(like);
    }
    if (c.dept) {
        terms << QStringLiteral("COALESCE(denpyou1.FlgT, 0) = ?");
        out.params.add(*c.dept);
    }

    // Amounts: either side within the range; an upper 0 means no upper limit. A bound is read as
    // every amount is read (the money type's own reading): it means the same figure as the same
    // text typed into a voucher.
    auto amount = [&](const QString& typed, bool upper, bool* given, bool* beyond) -> std::optional<double> {
        // Commas are dropped, so "1,000" reads as 1000. A blank bound is marked not given, and its
        // returned 0.0 is never used.
        const QString t = QString(typed).remove(QLatin1Char(',')).trimmed();
        *given = !t.isEmpty();
        if (t.isEmpty()) return 0.0;
        bool ok = false;
        const Currency v = Currency::fromString(t, &ok);
        // A refused text is told apart: number-like text is out of range, anything else is not a
        // number.
        if (!ok) {
            // A number the money type refuses is beyond its range, not "no number".
            *beyond = db::isNumberText(t);
            return std::nullopt;
        }
        // An upper bound of 0 becomes a ceiling above any amount, so it sets no limit.
        if (upper && v == Currency()) return 99999999999.9;
        return v.toDouble();
    };
    bool hasX = false, hasY = false, beyondX = false, beyondY = false;
    const auto x = amount(c.lowerAmount, false, &hasX, &beyondX);
    const auto y = amount(c.upperAmount, true, &hasY, &beyondY);
    if (!x || !y) {
        // When one bound is not a number, the not-a-number message wins even if the other bound is
        // out of range.
        const bool notNumber = (!x && !beyondX) || (!y && !beyondY);
        out.error = notNumber ? kMsgBadAmountRange : kMsgAmountRangeTooLarge;
        // The parameters are cleared so that no half-built condition leaves with the error.
        out.params = Params();
        return out;
    }
    // With both bounds, a line matches when either side lies within the range. With one bound, it
    // matches when either side meets that bound.
    if (hasX && hasY) {
        terms << QStringLiteral("((denpyou1.Lkingaku >= ? AND denpyou1.Lkingaku <= ?) OR (denpyou1.Rkingaku >= ? AND denpyou1.Rkingaku <= ?))");
        out.params.add(*x).add(*y).add(*x).add(*y);
    } else if (hasX) {
        terms << QStringLiteral("(denpyou1.Lkingaku >= ? OR denpyou1.Rkingaku >= ?)");
        out.params.add(*x).add(*x);
    } else if (hasY) {
        terms << QStringLiteral("(denpyou1.Lkingaku <= ? OR denpyou1.Rkingaku <= ?)");
        out.params.add(*y).add(*y);
    }

    // A period is required; either date being invalid ends the condition with an error.
    if (!c.from.isValid() || !c.to.isValid()) {
        out.error = kMsgBadPeriod;
        out.params = Params();
        return out;
    }
    terms << QStringLiteral("denpyou1.hizuke >= ? AND denpyou1.hizuke <= ?");
    out.params.add(c.from.toString(Qt::ISODate)).add(c.to.toString(Qt::ISODate));

    // The voucher-kind flags: FlgU 1, FlgV 1, or any FlgW of 1 or more.
    switch (c.kind) {
    case VoucherKind::All: break;
    case VoucherKind::Seiri: terms << QStringLiteral("denpyou1.FlgU = 1"); break;
    case VoucherKind::Mikessai: terms << QStringLiteral("denpyou1.FlgV = 1"); break;
    case VoucherKind::Naitori: terms << QStringLiteral("denpyou1.FlgW >= 1"); break;
    }
    // The period term is always present here, so the condition is never empty.
    out.text = terms.join(QStringLiteral(" AND "));
    return out;
}

// The journal columns come first and the four names follow them. run depends on the names starting
// at journalColumns().size().
QString searchStatement(const QString& condition)
{
    // The whole journal line, so that a correction can be measured against every column of it.
    return QStringLiteral(
               "SELECT %1, LK.\"科目名\" AS Lkamokumei, RK.\"科目名\" AS Rkamokumei, "
               "LH.\"補助科目名\" AS LHkamokumei, RH.\"補助科目名\" AS RHkamokumei FROM denpyou1 "
               "LEFT JOIN kamoku AS LK ON denpyou1.Lcode = LK.code "
               "LEFT JOIN kamoku AS RK ON denpyou1.Rcode = RK.code "
               "LEFT JOIN hojokamoku AS LH ON denpyou1.Lcode = LH.kamoku_CD AND denpyou1.LHcode = LH.hojo_CD "
               "LEFT JOIN hojokamoku AS RH ON denpyou1.Rcode = RH.kamoku_CD AND denpyou1.RHcode = RH.hojo_CD "
               "WHERE %2 ORDER BY denpyou1.SNo, denpyou1.Sub_No")
        .arg(core::journalColumnList(QStringLiteral("denpyou1")), condition);
}

// ---- search and correction ------------------------------------------------------------------------

JournalSearch::JournalSearch(db::Database& aaa, db::Database& www) : aaa_(aaa), www_(www) {}

// Amounts are compared as money, and one NULL side against a filled side also counts as compound.
// For example, Lkingaku 1000 with Rkingaku NULL is compound, although both read as numbers would
// differ anyway.
bool JournalSearch::Row::compound() const
{
    return Currency::fromDouble(v.value(QStringLiteral("Lkingaku")).toDouble()) !=
               Currency::fromDouble(v.value(QStringLiteral("Rkingaku")).toDouble()) ||
           v.value(QStringLiteral("Lkingaku")).isNull() != v.value(QStringLiteral("Rkingaku")).isNull();
}

SearchTotals JournalSearch::run(const SearchCriteria& c)
{
    const SqlCondition cond = searchCondition(c);
    // A bad condition is raised as a DbError carrying its message, and nothing is read.
    if (!cond.error.isEmpty()) throw db::DbError(cond.error);
    // Where the shown fields and the names stand in a result row.
    std::vector<int> at;
    // This maps each edited field to its position in the journal column list of searchStatement.
    for (const QString& f : kLineFields) at.push_back(int(core::journalColumns().indexOf(f)));
    const int names = int(core::journalColumns().size());

    std::map<std::pair<int, int>, QVariantList> read;
    std::map<std::pair<int, int>, core::JournalLine> lines;
    // Noted before the lines are read: a voucher deleted in between then counts as deleted since,
    // and nothing is written over whatever took its number.
    std::map<int, int> deletions = voucherDeletions(aaa_);
    ListRead listRead;
    {
        // The lines and the vouchers they belong to, as of one moment of the year.
        db::Transaction year(aaa_, db::Transaction::Mode::Deferred);
        db::Query q = aaa_.query(searchStatement(cond.text), cond.params);
        db::Transaction tx(www_);
        // The previous result and any edits pending in it are discarded within the work
        // transaction.
        www_.exec(QStringLiteral("DELETE FROM wdenpyo"));
        // There is one placeholder per field, and chkmdy is the literal 0. For example, 17 line
        // fields and 4 names give 21 "?," then "0".
        db::Statement ins(www_, QStringLiteral("INSERT INTO wdenpyo (%1, %2, chkmdy) VALUES (%3)")
                                    .arg(columnsOf(kLineFields), columnsOf(kNameFields),
                                         QStringLiteral("?,").repeated(kLineFields.size() + kNameFields.size()) +
                                             QStringLiteral("0")));
        while (q.next()) {
            QVariantList r;
            for (int i : at) r << q.value(i);
            for (int i = 0; i < kNameFields.size(); ++i) r << q.value(names + i);
            QVariantList values = r;
            // Positions 9 and 10 are tekiyou1 and tekiyou2. Only the work copy is cut to 40 CP932
            // bytes, while r keeps the full text.
            for (int i = 9; i <= 10; ++i)
                if (!values[i].isNull()) values[i] = text::leftCp932Bytes(values[i].toString(), 40);
            for (int i = 0; i < kNameFields.size(); ++i) {
                QVariant& n = values[kLineFields.size() + i];
                if (!n.isNull()) n = text::TrimSpaces(n.toString());
            }
            ins.clearBindings();
            ins.bindAll(Params(values));
            ins.exec();
            // Positions 0 and 1 are SNo and Sub_No, the key of every map kept here.
            const std::pair<int, int> key{r[0].toInt(), r[1].toInt()};
            core::readJournalLine(q, 0, lines[key]);
            // The uncut row is kept; cancelRow applies the same cut and trim again when it
            // restores it.
            read[key] = std::move(r);
        }
        tx.commit();
        std::set<int> vouchers;
        for (const auto& [key, line] : lines) vouchers.insert(key.first);
        // The vouchers are digested in the same year transaction as the lines, so digest and lines
        // agree.
        listRead = noteListRead(aaa_, vouchers);
        year.commit();
    }
    // The kept state is replaced only after both transactions have committed.
    read_ = std::move(read);
    lines_ = std::move(lines);
    // The deletions as noted before the lines (a deletion in between counts as since).
    listRead.deletions = deletions;
    listRead_ = std::move(listRead);
    deletions_ = std::move(deletions);
    criteria_ = c;
    ran_ = true;
    // The totals come from the new wdenpyo.
    return totals();
}

ShownVoucher JournalSearch::shownSince(int sno, int sub) const
{
    // The call is told whether the line was in the result.
    return shownVoucherSince(aaa_, sno, lines_.count({sno, sub}) > 0, listRead_);
}

// Every wdenpyo row counts, including edits not yet confirmed.
SearchTotals JournalSearch::totals() const
{
    SearchTotals t;
    db::Query q = www_.query(QStringLiteral("SELECT Lkingaku, Rkingaku FROM wdenpyo"));
    while (q.next()) {
        ++t.count;
        t.debit += Currency::fromDouble(q.toDouble(0));
        t.credit += Currency::fromDouble(q.toDouble(1));
    }
    return t;
}

std::vector<JournalSearch::Row> JournalSearch::rows(bool byDate) const
{
    std::vector<Row> out;
    db::Query q = www_.query(QStringLiteral("SELECT * FROM wdenpyo ORDER BY ") +
                             (byDate ? QStringLiteral("hizuke, SNo, Sub_No") : QStringLiteral("SNo, Sub_No")));
    while (q.next()) {
        Row r;
        // The row is keyed by column name and includes chkmdy, which confirm reads.
        for (int i = 0; i < q.columnCount(); ++i) r.v.insert(q.columnName(i), q.value(i));
        r.sno = r.v.value(QStringLiteral("SNo")).toInt();
        r.sub = r.v.value(QStringLiteral("Sub_No")).toInt();
        out.push_back(std::move(r));
    }
    return out;
}

JournalSearch::Row JournalSearch::row(int sno, int sub) const
{
    Row r;
    db::Query q = www_.query(QStringLiteral("SELECT * FROM wdenpyo WHERE SNo = ? AND Sub_No = ?"), {sno, sub});
    if (q.next()) {
        for (int i = 0; i < q.columnCount(); ++i) r.v.insert(q.columnName(i), q.value(i));
        r.sno = sno;
        r.sub = sub;
    }
    return r;
}

bool JournalSearch::setField(int sno, int sub, const QString& field, const QVariant& value)
{
    // A compound row is refused, because an amount edit writes the same figure to both sides.
    if (!kEditableSearchFields.contains(field)) return false;
    const Row r = row(sno, sub);
    if (r.v.isEmpty() || r.compound()) return false;
    QVariant v = value;
    // The amount edit sets both sides to one figure, keeping the line simple. A blank amount makes
    // both NULL, and "1,000" stores 1000.
    if (field == QLatin1String("Lkingaku")) {
        bool ok = false;
        const QString t = value.toString().remove(QLatin1Char(',')).trimmed();
        const Currency c = Currency::fromString(t, &ok);
        if (!ok && !t.isEmpty()) return false;
        v = t.isEmpty() ? QVariant() : QVariant(c.toDouble());
        www_.exec(QStringLiteral("UPDATE wdenpyo SET Lkingaku = ?, Rkingaku = ?, chkmdy = 1 WHERE SNo = ? AND Sub_No = ?"),
                  {v, v, sno, sub});
        return true;
    }
    if (field.startsWith(QLatin1String("tekiyou"))) {
        // Descriptions are cut to 40 CP932 bytes, and an empty one is stored as NULL.
        v = textOrNull(text::leftCp932Bytes(value.toString(), 40));
    } else if (field.endsWith(QLatin1String("code"), Qt::CaseInsensitive)) {
        v = textOrNull(value.toString().trimmed());
    } else {
        // The small flags: a number or nothing (the grid limits tax categories to 0-60 and the
        // voucher kinds to 0-1).
        const QString t = value.toString().trimmed();
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!t.isEmpty() && !ok) return false;
        // FlgU and FlgV allow 0 to 1, the flgS categories 0 to 60, and other flags 0 to 9999. For
        // example, LflgS "61" is refused.
        const int hi = field == QLatin1String("FlgU") || field == QLatin1String("FlgV") ? 1
                     : field.endsWith(QLatin1String("flgS")) ? 60 : 9999;
        if (ok && (n < 0 || n > hi)) return false;
        v = t.isEmpty() ? QVariant() : QVariant(n);
    }
    www_.exec(QStringLiteral("UPDATE wdenpyo SET %1 = ?, chkmdy = 1 WHERE SNo = ? AND Sub_No = ?")
                  .arg(db::Database::quoteIdent(field)),
              {v, sno, sub});
    return true;
}

bool JournalSearch::lookupName(int sno, int sub, const QString& codeField)
{
    const Row r = row(sno, sub);
    if (r.v.isEmpty()) return false;
    // A leading "L" selects the debit side and an "H" selects the sub-account. For example,
    // "RHcode" names the credit sub-account.
    const bool debit = codeField.startsWith(QLatin1Char('L'));
    const bool sub_ = codeField.contains(QLatin1String("H"), Qt::CaseInsensitive);
    const QString account = r.v.value(debit ? QStringLiteral("Lcode") : QStringLiteral("Rcode")).toString();
    QString name;
    bool found = false;
    if (!sub_) {
        // The account is looked up in the work folder's copy of the chart.
        const std::optional<chart::ChartRow> row = chart::ChartReader::workCopy(www_).account(account);
        found = !account.isEmpty() && row;
        if (found) name = text::TrimSpaces(row->name);
    } else {
        const QString code = r.v.value(debit ? QStringLiteral("LHcode") : QStringLiteral("RHcode")).toString();
        if (code.isEmpty()) {
            found = true;  // no sub-account: the name is only cleared
        } else {
            const auto rows = www_.rows(
                QStringLiteral("SELECT \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"),
                {account, code});
            found = !rows.isEmpty();
            if (found) name = text::TrimSpaces(rows.front()[0].toString());
        }
    }
    // An unknown code puts the whole row back as read, not just this field, and returns false.
    if (!found) {
        cancelRow(sno, sub);
        return false;
    }
    const QString nameField = sub_ ? (debit ? QStringLiteral("LHkamokumei") : QStringLiteral("RHkamokumei"))
                                   : (debit ? QStringLiteral("Lkamokumei") : QStringLiteral("Rkamokumei"));
    // The name is written without touching chkmdy; the code edit already marked the row.
    www_.exec(QStringLiteral("UPDATE wdenpyo SET %1 = ? WHERE SNo = ? AND Sub_No = ?")
                  .arg(db::Database::quoteIdent(nameField)),
              {textOrNull(name), sno, sub});
    return true;
}

void JournalSearch::cancelRow(int sno, int sub)
{
    // A key that was not read leaves wdenpyo untouched.
    const auto it = read_.find({sno, sub});
    if (it == read_.end()) return;
    QVariantList values = it->second;
    // The cut and trim of run are applied, so the restored row equals the loaded copy, and chkmdy
    // returns to 0.
    for (int i = 9; i <= 10; ++i)
        if (!values[i].isNull()) values[i] = text::leftCp932Bytes(values[i].toString(), 40);
    for (int i = 0; i < kNameFields.size(); ++i) {
        QVariant& n = values[kLineFields.size() + i];
        if (!n.isNull()) n = text::TrimSpaces(n.toString());
    }
    QStringList sets;
    for (const QString& f : kLineFields + kNameFields) sets << db::Database::quoteIdent(f) + QStringLiteral(" = ?");
    values << sno << sub;
    www_.exec(QStringLiteral("UPDATE wdenpyo SET %1, chkmdy = 0 WHERE SNo = ? AND Sub_No = ?")
                  .arg(sets.join(QStringLiteral(", "))),
              Params(values));
}

bool JournalSearch::pending() const
{
    // Before any run there is nothing pending, whatever wdenpyo holds.
    return ran_ && www_.scalar(QStringLiteral("SELECT COUNT(*) FROM wdenpyo WHERE chkmdy = 1")).toInt() > 0;
}

QString JournalSearch::checkRow(const Row& r) const
{
    const QString bad = kMsgBadSearchLine.arg(r.sno).arg(r.sub);
    // A side is apportioned when its anbunwari "合計" is 1000.
    bool apportioned[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        const QString p = side == 0 ? QStringLiteral("L") : QStringLiteral("R");
        const QString code = r.v.value(p + QStringLiteral("code")).toString();
        // Each side needs an existing, postable account, and an account with flgD 1 also needs a
        // sub-account code that exists for it.
        if (code.isEmpty()) return bad;
        const std::optional<chart::ChartRow> acc = chart::ChartReader::workCopy(www_).account(code);
        if (!acc) return bad;
        if (!isPostableAccount(*acc)) return bad;
        if (acc->flgD == 1) {
            const QString h = r.v.value(p + QStringLiteral("Hcode")).toString();
            if (h.isEmpty()) return bad;
            if (www_.rows(QStringLiteral("SELECT 1 FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"), {code, h})
                    .isEmpty())
                return bad;
        }
        apportioned[side] =
            aaa_.scalar(QStringLiteral("SELECT \"合計\" FROM anbunwari WHERE code = ?"), {code}).toLongLong() == 1000;
    }
    const QVariant dept = r.v.value(QStringLiteral("FlgT"));
    // Department 0 is allowed only when exactly one side is apportioned: both or neither is
    // refused. A NULL FlgT skips this rule.
    if (!dept.isNull() && dept.toInt() == 0 && apportioned[0] == apportioned[1]) return bad;
    return {};
}

ConfirmResult JournalSearch::confirm()
{
    using Outcome = ConfirmResult::Outcome;
    // The changed pointers point into all, so all must outlive them.
    const std::vector<Row> all = rows(false);
    std::vector<const Row*> changed;
    for (const Row& r : all)
        if (r.v.value(QStringLiteral("chkmdy")).toInt() == 1) changed.push_back(&r);
    // With no row marked, the default result is returned and nothing is written.
    if (changed.empty()) return {};
    // The first bad row refuses the whole confirm before any transaction starts.
    for (const Row* r : changed)
        if (const QString m = checkRow(*r); !m.isEmpty()) return {Outcome::Refused, m};

    QStringList sets;
    for (const QString& f : kLineFields) sets << db::Database::quoteIdent(f) + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("UPDATE denpyou1 SET %1 WHERE SNo = ? AND Sub_No = ?").arg(sets.join(QStringLiteral(", ")));
    auto lineOf = [&](int sno, int sub) {
        return core::readJournalLines(aaa_, QStringLiteral("denpyou1"),
                                      {QStringLiteral("SNo = ? AND Sub_No = ?"), {sno, sub}});
    };
    std::set<int> changedByOther, deletedByOther;
    std::map<std::pair<int, int>, core::JournalLine> written;  // the lines as now stored
    // The voucher the result shows is gone: its number is empty, or was freed and taken again.
    auto deletedSince = [&](int sno) {
        // A voucher counts as deleted since the read when it is no longer stored or its deletion
        // count differs from the one noted. A voucher not noted counts as 0 deletions.
        const auto d = deletions_.find(sno);
        return !voucherStored(aaa_, sno) || voucherDeletions(aaa_, sno) != (d == deletions_.end() ? 0 : d->second);
    };
    // The whole voucher as the search read it: a line another clerk added, removed or corrected
    // makes every changed row of that voucher stale, not only a changed row's own line.
    auto voucherSince = [&](int sno) {
        // A voucher counts as changed since the read when it was not noted or its stored digest
        // differs from the noted one.
        const auto asRead = listRead_.vouchers.find(sno);
        return asRead == listRead_.vouchers.end() || storedVoucherDigest(aaa_, sno) != asRead->second;
    };
    std::map<int, QByteArray> digests;  // the vouchers written, as now stored
    try {
        db::Transaction tx(aaa_);
        // Each voucher is judged once, before any of its rows is written.
        std::map<int, bool> stale;
        // Deleted vouchers go to deletedByOther. Otherwise each changed row of the voucher is
        // compared with its line as read, and any difference or a changed digest sends the voucher
        // to changedByOther.
        for (const Row* r : changed) {
            if (stale.count(r->sno)) continue;
            bool isStale = deletedSince(r->sno);
            if (isStale) {
                deletedByOther.insert(r->sno);
            } else {
                for (const Row* o : changed) {
                    if (o->sno != r->sno) continue;
                    const auto was = lines_.find({o->sno, o->sub});
                    if (was == lines_.end() || !sameStoredLines(lineOf(o->sno, o->sub), {was->second})) isStale = true;
                }
                if (isStale || voucherSince(r->sno)) {
                    isStale = true;
                    changedByOther.insert(r->sno);
                }
            }
            stale[r->sno] = isStale;
        }
        // Rows are written by position in kLineFields, and each written line is read back as it is
        // now stored.
        for (const Row* r : changed) {
            // Another clerk's work stands; these rows of the result are stale.
            if (stale[r->sno]) continue;
            const std::pair<int, int> key{r->sno, r->sub};
            Params p;
            for (const QString& f : kLineFields) p.add(r->v.value(f));
            p.add(r->sno).add(r->sub);
            aaa_.exec(sql, p);
            written[key] = lineOf(r->sno, r->sub).front();
        }
        // The digests are taken after all writes, so they become the baseline for the next
        // confirm.
        for (const auto& [key, line] : written) digests[key.first] = storedVoucherDigest(aaa_, key.first);
        tx.commit();
    } catch (const db::DbError& e) {
        // Rolled back: nothing stored, the changes stay pending.
        return {Outcome::Refused, writeFailedMessage(e)};
    }

    // What was written is now what the search read.
    for (const auto& [sno, digest] : digests) listRead_.vouchers[sno] = digest;
    // The kept copies of the written rows take the grid's values, so a later cancelRow restores
    // the corrected row. Their marks are then cleared.
    for (const Row* r : changed) {
        const auto it = written.find({r->sno, r->sub});
        if (it == written.end()) continue;
        lines_[it->first] = it->second;
        QVariantList& read = read_[it->first];
        for (int i = 0; i < kLineFields.size(); ++i) read[i] = r->v.value(kLineFields[i]);
        for (int i = 0; i < kNameFields.size(); ++i) read[kLineFields.size() + i] = r->v.value(kNameFields[i]);
        www_.exec(QStringLiteral("UPDATE wdenpyo SET chkmdy = 0 WHERE SNo = ? AND Sub_No = ?"), {r->sno, r->sub});
    }
    // Everything was written and no voucher was stale.
    if (changedByOther.empty() && deletedByOther.empty()) return {};

    // The message names every voucher left unwritten, whether it was changed or deleted.
    std::set<int> notWritten = changedByOther;
    notWritten.insert(deletedByOther.begin(), deletedByOther.end());
    ConfirmResult out{Outcome::Conflict, otherClerksMessage(changedByOther, deletedByOther,
                                                            kMsgEditNotWritten.arg(voucherNumbers(notWritten)))};
    try {
        // Rerunning reloads wdenpyo from the journal, which discards the stale rows' edits and
        // shows the other clerks' work.
        run(criteria_);
    } catch (const std::exception&) {
        // The result stays as it was, its stale rows still pending: a second 変更を確定 finds them
        // stale again and writes nothing over them.
    }
    return out;
}

// ---- check --------------------------------------------------------------------------------------------

CheckOutcome checkJournal(db::Database& aaa, db::Database& www, bool locked)
{
    struct Account {
        QVariant flgA, flgB, flgH, flgD, flgF;
    };
    std::map<QString, Account> chart;
    {
        // The chart is read from the work folder's kamoku, keyed by code.
        db::Query q = www.query(QStringLiteral("SELECT code, FlgA, FlgB, FlgH, FlgD, FlgF FROM kamoku"));
        while (q.next()) chart[q.toString(0)] = {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
    }
    std::set<std::pair<QString, QString>> subs;
    {
        db::Query q = www.query(QStringLiteral("SELECT kamoku_CD, hojo_CD FROM hojokamoku"));
        while (q.next()) subs.insert({q.toString(0), q.toString(1)});
    }

    struct Found {
        QVariant dept, sno, sub, hizuke;
        bool debit;
        QString code, hcode, memo;
    };
    std::vector<Found> found;
    // These are the lines whose tax category is to be cleared, held by rowid and side.
    std::vector<std::pair<qint64, bool>> clear;  // rowid, debit side
    // The categories are cleared on the lines as read here: read and write in one transaction, so
    // that a voucher another clerk rewrites meanwhile (its rows made anew) is not cleared by a
    // reading of its old rows. A locked year is only read, but in one read all the same: the lines
    // listed and the deletions noted with them belong together.
    db::Transaction tx(aaa, locked ? db::Transaction::Mode::Deferred : db::Transaction::Mode::Immediate);
    CheckOutcome out;
    for (db::Query q = aaa.query(QStringLiteral(
             "SELECT rowid, FlgT, SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, LflgS, RflgS FROM denpyou1 "
             "ORDER BY SNo, Sub_No"));
         q.next();) {
        const QVariant dept = q.value(1), sno = q.value(2), sub = q.value(3), day = q.value(4);
        const QString code[2] = {q.toString(5), q.toString(6)};
        const QString hcode[2] = {q.toString(7), q.toString(8)};
        auto add = [&](int side, const QString& c, const QString& h, const QString& memo) {
            found.push_back({dept, sno, sub, day, side == 0, c, h, memo});
        };
        for (int side = 0; side < 2; ++side) {
            const auto it = chart.find(code[side]);
            // A side's category is cleared when its account exists with an empty FlgF and the
            // category (LflgS or RflgS, columns 9 and 10) is not NULL.
            if (it != chart.end() && flag(it->second.flgF).isEmpty() && !q.isNull(9 + side))
                clear.push_back({q.value(0).toLongLong(), side == 0});
        }
        for (int side = 0; side < 2; ++side)
            if (!code[side].isEmpty() && !chart.count(code[side]))
                add(side, code[side] + QStringLiteral("(?\?)"), {}, QStringLiteral("不正な科目コード1"));
        for (int side = 0; side < 2; ++side) {
            const auto it = chart.find(code[side]);
            if (it != chart.end() && checkRefusesAccount(it->second.flgA, it->second.flgB, it->second.flgH))
                add(side, code[side] + QStringLiteral("(?\?)"), {}, QStringLiteral("不正な科目コード2"));
        }
        // An account with flgD "1" needs a sub-account. An empty sub-account code and one unknown
        // for the account are listed with different notes.
        for (int side = 0; side < 2; ++side) {
            const auto it = chart.find(code[side]);
            if (it == chart.end() || flag(it->second.flgD) != QLatin1String("1")) continue;
            if (hcode[side].isEmpty()) add(side, code[side], QStringLiteral("???"), QStringLiteral("補助科目がない"));
            else if (!subs.count({code[side], hcode[side]}))
                add(side, code[side], hcode[side], QStringLiteral("補助科目が不正です"));
        }
    }

    // A locked year writes nothing, so cleared is not set.
    if (!locked && !clear.empty()) {
        db::Statement l(aaa, QStringLiteral("UPDATE denpyou1 SET LflgS = NULL WHERE rowid = ?"));
        db::Statement r(aaa, QStringLiteral("UPDATE denpyou1 SET RflgS = NULL WHERE rowid = ?"));
        for (const auto& [rowid, debit] : clear) {
            db::Statement& s = debit ? l : r;
            s.bind(1, rowid);
            s.exec();
        }
        out.cleared = int(clear.size());
    }
    // Each listed line is read once, after the clearing, so out.lines holds the lines as they are
    // now stored.
    for (const Found& f : found) {
        const std::pair<int, int> key{f.sno.toInt(), f.sub.toInt()};
        if (out.lines.count(key)) continue;
        const std::vector<core::JournalLine> line = core::readJournalLines(
            aaa, QStringLiteral("denpyou1"), {QStringLiteral("SNo = ? AND Sub_No = ?"), {key.first, key.second}});
        if (!line.empty()) out.lines[key] = line.front();
    }
    // The vouchers listed as they stand once the categories are cleared, in the same transaction.
    std::set<int> vouchers;
    for (const Found& f : found) vouchers.insert(f.sno.toInt());
    // The vouchers are noted in the same transaction as the lines, so later edits can be measured
    // against both.
    out.read = noteListRead(aaa, vouchers);
    tx.commit();

    // WTBL10 is made anew on each check and filled in its own work transaction.
    db::Transaction wtx(www);
    www.dropTable(QStringLiteral("WTBL10"));
    www.createTable(schema::table(schema::Folder::Work, QStringLiteral("WTBL10")));
    db::Statement ins(www, QStringLiteral(
                               "INSERT INTO WTBL10 (BumonCD, denpyoNo, denpyoSub, LkamokuCD, RkamokuCD, LHkamokuCD, "
                               "RHkamokuCD, hizuke, Memo) VALUES (?,?,?,?,?,?,?,?,?)"));
    for (const Found& f : found) {
        ins.clearBindings();
        // A debit finding fills the L columns and a credit finding fills the R columns, leaving
        // the other side NULL.
        ins.bindAll(Params{f.dept, f.sno, f.sub, f.debit ? textOrNull(f.code) : QVariant(),
                           f.debit ? QVariant() : textOrNull(f.code), f.debit ? textOrNull(f.hcode) : QVariant(),
                           f.debit ? QVariant() : textOrNull(f.hcode), f.hizuke, f.memo});
        ins.exec();
    }
    wtx.commit();
    // This counts findings, not lines: a line with two bad sides is listed twice.
    out.listed = int(found.size());
    return out;
}

}  // namespace pel::journal
