/*
 * Stores journal templates in the work database. DMemH holds heads, keyed by a department GID that
 * may be NULL and by ID, with a name. DMem holds their lines under the same GID, with SNo equal to
 * the head's ID. The helpers build WHERE clauses and matching parameter lists. registerTemplate
 * rewrites a head's lines from the entry grid, and selectTemplate fills the grid back.
 * moveTemplate and repairTemplateDepartments change the GID of a head and its lines together. The
 * listing and amount options live in the registry row RegShiwakeMem3.
 */
#include "journal/Templates.h"

#include "core/schema/Catalogue.h"
#include "core/settings/Regist.h"
#include "platform/db/Database.h"

namespace pel::journal {

using db::Database;
using db::Params;
using db::Transaction;

namespace {

// The lines of a head: DMem rows of its department (or without one) and number.
QString headLines(const TemplateHead& h)
{
    // "GID = ?" never matches NULL, so a head without a department needs IS NULL; headParams
    // supplies the values in the same order.
    return h.GID ? QStringLiteral("GID = ? AND SNo = ?") : QStringLiteral("GID IS NULL AND SNo = ?");
}
Params headParams(const TemplateHead& h)
{
    return h.GID ? Params{*h.GID, h.ID} : Params{h.ID};
}
// A leading value (the new GID, a name) followed by the head's key values.
Params withHead(const QVariant& first, const TemplateHead& h)
{
    // Used as "SET x = ? WHERE …", so first fills the SET and the head's key fills the condition.
    return h.GID ? Params{first, *h.GID, h.ID} : Params{first, h.ID};
}
QString headKey(const TemplateHead& h)
{
    // Heads are keyed by ID, while their lines use SNo (headLines).
    return h.GID ? QStringLiteral("GID = ? AND ID = ?") : QStringLiteral("GID IS NULL AND ID = ?");
}

QVariant textOrNull(const QString& s)
{
    // Empty text is stored as NULL.
    return s.isEmpty() ? QVariant() : QVariant(s);
}
QVariant intOrNull(const QString& s)
{
    bool ok = false;
    // " 12 " gives 12; "" or "abc" gives NULL.
    const int v = s.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}
QVariant amountOrNull(const QString& s)
{
    bool ok = false;
    const db::Currency c = db::Currency::fromString(s, &ok);
    // Empty text gives NULL even when fromString reports ok.
    return ok && !s.isEmpty() ? QVariant::fromValue(c) : QVariant();
}
QString amountText(const db::Query& q, int i)
{
    // A NULL amount reads back as empty text.
    return q.isNull(i) ? QString() : q.toCurrency(i).toString();
}
QString intText(const db::Query& q, int i)
{
    return q.isNull(i) ? QString() : QString::number(q.toInt(i));
}

}  // namespace

void prepareTemplateTables(Database& www, bool registration, int bumon)
{
    Transaction tx(www);
    // The first head (ID 1) is added only when the table is created here and registration is true;
    // an existing empty table gets none.
    if (!www.tableExists(QStringLiteral("DMemH"))) {
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("DMemH")));
        if (registration)
            www.exec(QStringLiteral("INSERT INTO DMemH (GID, ID, Name) VALUES (?, 1, ?)"), {bumon, kFirstTemplateName});
    }
    www.createIndex(QStringLiteral("DMemH"), db::IndexDef{QStringLiteral("ID"), {QStringLiteral("ID")}, false});
    if (!www.tableExists(QStringLiteral("DMem")))
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("DMem")));
    tx.commit();
}

int templateIdBase(TemplateListing listing, int curBumonNo)
{
    return listing == TemplateListing::ByDepartment ? curBumonNo : 0;
}

int templateId(int typed, int idBase)
{
    // Numbers below BumonDenpyoBase get the department in front: idBase 3 and typed 5 give 3 *
    // BumonDenpyoBase + 5. Larger numbers are used as typed.
    return typed < BumonDenpyoBase ? idBase * BumonDenpyoBase + typed : typed;
}

std::vector<TemplateHead> templateHeads(Database& www, TemplateListing listing, int curBumonNo)
{
    std::vector<TemplateHead> out;
    // ByDepartment shows only heads whose GID equals curBumonNo, so heads with a NULL GID drop
    // out; All sorts by ID, then GID.
    db::Query q = listing == TemplateListing::ByDepartment
                      ? www.query(QStringLiteral("SELECT GID, ID, Name FROM DMemH WHERE GID = ? ORDER BY ID, GID"),
                                  {curBumonNo})
                      : www.query(QStringLiteral("SELECT GID, ID, Name FROM DMemH ORDER BY ID, GID"));
    while (q.next()) {
        TemplateHead h;
        // A NULL GID leaves the optional empty.
        if (!q.isNull(0)) h.GID = int(q.toInt(0));
        h.ID = int(q.toInt(1));
        h.Name = q.toString(2);
        out.push_back(h);
    }
    return out;
}

void addTemplateHead(Database& www, int id, const QString& name, int curBumonNo)
{
    // The new head always goes under the current department, with no check for an existing GID and
    // ID.
    www.exec(QStringLiteral("INSERT INTO DMemH (GID, ID, Name) VALUES (?, ?, ?)"), {curBumonNo, id, name});
}

void renameTemplateHead(Database& www, const TemplateHead& head, const QString& name)
{
    const Params p = withHead(name, head);
    www.exec(QStringLiteral("UPDATE DMemH SET Name = ? WHERE ") + headKey(head), p);
}

void deleteTemplateHead(Database& www, const TemplateHead& head)
{
    Transaction tx(www);
    // The lines go before the head, in one transaction.
    www.exec(QStringLiteral("DELETE FROM DMem WHERE ") + headLines(head), headParams(head));
    www.exec(QStringLiteral("DELETE FROM DMemH WHERE ") + headKey(head), headParams(head));
    tx.commit();
}

ui::Outcome registerTemplate(Database& www, const TemplateHead& head, int curBumonNo,
                             const TDenpyoLines& lines, int maxGyou)
{
    Transaction tx(www);
    // A head without a GID differs from every department, so it is always moved.
    if (head.GID != curBumonNo) {
        // Refused when this department already has a head with the same ID; the return leaves the
        // transaction uncommitted.
        if (www.scalar(QStringLiteral("SELECT COUNT(*) FROM DMemH WHERE GID = ? AND ID = ?"), {curBumonNo, head.ID})
                .toLongLong() > 0) {
            return ui::Outcome::refused(kMsgTemplateIdTaken.arg(head.ID));
        }
        // The head moves to this department; its lines stored under the old one are replaced by
        // the lines registered now, so none is left without its head.
        const Params p = withHead(curBumonNo, head);
        www.exec(QStringLiteral("UPDATE DMemH SET GID = ? WHERE ") + headKey(head), p);
        www.exec(QStringLiteral("DELETE FROM DMem WHERE ") + headLines(head), headParams(head));
    }
    // Replaces the lines: old lines go, then the non-blank grid rows are inserted.
    www.exec(QStringLiteral("DELETE FROM DMem WHERE GID = ? AND SNo = ?"), {curBumonNo, head.ID});
    static const QString ins = QStringLiteral(
        "INSERT INTO DMem (GID, SNo, Sub_No, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, "
        "tekiyou2, LflgS, RflgS, Lkamoku, Rkamoku, LHkamoku, RHkamoku, FlgT, FlgU, FlgV, FlgW, FlgX, FlgY, "
        "FlgZ, Bumonmei) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Grid rows are 1-based, and Sub_No is the row index, so blank rows leave gaps: rows 1 and 3
    // give Sub_No 1 and 3.
    for (int i = 1; i <= std::min(maxGyou, kMaxLines); ++i) {
        const TDenpyou3& r = lines[i];
        if (r.isBlank()) continue;
        www.exec(ins, Params{curBumonNo, head.ID, i, textOrNull(r.LCode), textOrNull(r.RCode),
                             textOrNull(r.LHCode), textOrNull(r.RHCode), amountOrNull(r.Lkingaku),
                             amountOrNull(r.Rkingaku), textOrNull(r.tekiyou1), textOrNull(r.tekiyou2),
                             intOrNull(r.LflgS), intOrNull(r.RflgS), textOrNull(r.Lkamoku), textOrNull(r.Rkamoku),
                             textOrNull(r.LHkamoku), textOrNull(r.RHkamoku), intOrNull(r.flgT), r.flgU, r.flgV,
                             r.flgW, r.flgX, r.flgY, r.flgZ, textOrNull(r.Bumonmei)});
    }
    tx.commit();
    return {};
}

void selectTemplate(Database& www, const TemplateHead& head, TemplateAmounts amounts, TDenpyoLines& lines,
                    int maxGyou)
{
    // Lines fill grid rows from 1 in Sub_No order, closing gaps: Sub_No 1 and 3 fill rows 1 and 2.
    db::Query q = www.query(
        QStringLiteral("SELECT Lcode, Rcode, LHcode, RHcode, Lkamoku, Rkamoku, LHkamoku, RHkamoku, tekiyou1, "
                       "tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ, Bumonmei, Lkingaku, "
                       "Rkingaku FROM DMem WHERE ") +
            headLines(head) + QStringLiteral(" ORDER BY SNo, Sub_No"),
        headParams(head));
    const int n = std::min(maxGyou, kMaxLines);
    bool more = true;
    for (int i = 1; i <= n; ++i) {
        TDenpyou3& r = lines[i];
        // Once next() fails, more stays false, so every later row is blanked; stored lines past n
        // are not read.
        more = more && q.next();
        // With TemplateAmounts::Zero, the amount fields are left empty.
        const bool copy = more && amounts == TemplateAmounts::Copy;
        r.LCode = more ? q.toString(0) : QString();
        r.RCode = more ? q.toString(1) : QString();
        r.LHCode = more ? q.toString(2) : QString();
        r.RHCode = more ? q.toString(3) : QString();
        r.Lkamoku = more ? q.toString(4) : QString();
        r.Rkamoku = more ? q.toString(5) : QString();
        r.LHkamoku = more ? q.toString(6) : QString();
        r.RHkamoku = more ? q.toString(7) : QString();
        r.tekiyou1 = more ? q.toString(8) : QString();
        r.tekiyou2 = more ? q.toString(9) : QString();
        r.LflgS = more ? intText(q, 10) : QString();
        r.RflgS = more ? intText(q, 11) : QString();
        r.flgT = more ? intText(q, 12) : QString();
        r.flgU = more ? int(q.toInt(13)) : 0;
        r.flgV = more ? int(q.toInt(14)) : 0;
        r.flgW = more ? int(q.toInt(15)) : 0;
        r.flgX = more ? int(q.toInt(16)) : 0;
        r.flgY = more ? int(q.toInt(17)) : 0;
        r.flgZ = more ? int(q.toInt(18)) : 0;
        r.Bumonmei = more ? q.toString(19) : QString();
        r.Lkingaku = copy ? amountText(q, 20) : QString();
        r.Rkingaku = copy ? amountText(q, 21) : QString();
    }
}

bool moveTemplate(Database& www, const TemplateHead& head, int to, int headPM1)
{
    // Any value other than 1 returns false and writes nothing.
    if (headPM1 != 1) return false;
    Transaction tx(www);
    const Params p = withHead(to, head);
    www.exec(QStringLiteral("UPDATE DMemH SET GID = ? WHERE ") + headKey(head), p);
    // The lines take the same GID as their head, so headLines still finds them.
    www.exec(QStringLiteral("UPDATE DMem SET GID = ? WHERE ") + headLines(head), p);
    tx.commit();
    return true;
}

void repairTemplateDepartments(Database& www)
{
    Transaction tx(www);
    // Moves are gathered first, so every head's first line is read before any GID changes.
    struct Move {
        TemplateHead head;
        QVariant to;
    };
    std::vector<Move> moves;
    for (const TemplateHead& h : templateHeads(www, TemplateListing::All, 0)) {
        // The FlgT of the lowest Sub_No line decides the department; heads without lines are left
        // alone.
        const auto first = www.rows(QStringLiteral("SELECT FlgT FROM DMem WHERE ") + headLines(h) +
                                        QStringLiteral(" ORDER BY Sub_No LIMIT 1"),
                                    headParams(h));
        if (!first.isEmpty()) moves.push_back({h, first.first().value(0)});
    }
    for (const Move& m : moves) {
        const Params p = withHead(m.to, m.head);
        www.exec(QStringLiteral("UPDATE DMemH SET GID = ? WHERE ") + headKey(m.head), p);
        www.exec(QStringLiteral("UPDATE DMem SET GID = ? WHERE ") + headLines(m.head), p);
    }
    tx.commit();
}

TemplateOptions readTemplateOptions(Database& hm)
{
    TemplateOptions o;
    const core::RegistRow row = core::readRegist(hm, RegShiwakeMem3);
    if (row.exists) {
        // Only choice 1 selects ByDepartment or Zero; any other value, or a missing row, keeps All
        // or Copy.
        o.listing = row.choice(1) == 1 ? TemplateListing::ByDepartment : TemplateListing::All;
        o.amounts = row.choice(2) == 1 ? TemplateAmounts::Zero : TemplateAmounts::Copy;
    }
    return o;
}

void writeTemplateOptions(Database& hm, const TemplateOptions& o)
{
    // Stored as the enums' integer values, which readTemplateOptions compares with 1.
    core::writeRegist(hm, RegShiwakeMem3, {{1, int(o.listing)}, {2, int(o.amounts)}});
}

}  // namespace pel::journal
