/*
 * Reads the sibling product's six CSV files into the work tables, keeps the year's link tables
 * LinkD and LinkCFD in step with them, and writes the linked data into one department.
 * siblingFiles() and workDefs() run in the same order, so file i fills table i, and readFile
 * checks each file against its table's fields and key before loadSiblingFiles empties and refills
 * the work tables. The link tables pair each sibling account code or fund-statement line number
 * with one of this chart's; linkAccount, linkFundLine and autoLinkFundLines set those pairs, and
 * importSibling reads them to map codes while it replaces the department's vouchers, opening
 * balances and budgets. Both loadSiblingFiles and importSibling first refuse a locked year.
 */
#include "migration/transfer/SiblingImport.h"

#include "core/settings/Regist.h"
#include "journal/Voucher.h"
#include "core/startup/DataLock.h"
#include "core/tools/TableCsv.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "journal/tools/VoucherTools.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/text/Csv.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <map>
#include <optional>

namespace pel::migration {

using db::Database;
using db::Transaction;
using journal::ToolError;

namespace {

// A locked year (by another program since it was opened, too) takes no import: refused before
// anything is written, naming its folder.
void refuseLockedYear(Database& aaa)
{
    // An empty answer from lockRefusal means the year may be written; any other text is thrown
    // unchanged as the ToolError message.
    if (const QString refusal = core::lockRefusal(aaa, aaa.folder()); !refusal.isEmpty()) throw ToolError(refusal);
}

// The thirteen flag columns shared by the sibling's account and fund-line tables, written in the
// form def() parses: a name, one space, the declared type, each item ended by a semicolon.
const QString kFlags = QStringLiteral("FlgA INTEGER; FlgB INTEGER; FlgC INTEGER; FlgD INTEGER; FlgE INTEGER; FlgF INTEGER; "
                                      "FlgG INTEGER; FlgH INTEGER; FlgI INTEGER; FlgJ INTEGER; FlgK INTEGER; FlgL INTEGER; "
                                      "FlgAN INTEGER;");
const QString kLinkFlags = QStringLiteral("SFlgA INTEGER; SFlgB INTEGER; SFlgC INTEGER; SFlgG INTEGER; SFlgH INTEGER; "
                                          "GFlgA INTEGER; GFlgB INTEGER; GFlgC INTEGER; GFlgG INTEGER; GFlgH INTEGER;");
// The eleven budget columns in the order SDMkamoku2 declares them; importSibling reads them by
// position as r[1] to r[11], which puts the two notes at r[12] and r[13].
const QStringList kBudgets{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                           "予算",     "前年度予算", "予算増減額", "次年度予算", "予算増減額２"};

// Each ';' item is trimmed and split at its first space: the left part is the field name and
// everything after it is the declared type. The key is a ';' list of field names, so "BID;code"
// gives two key fields.
db::TableDef def(const QString& name, const QString& key, const QString& fields)
{
    db::TableDef t;
    t.name = name;
    for (const QString& part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString f = part.trimmed();
        const int space = int(f.indexOf(QLatin1Char(' ')));
        t.fields << db::fieldFromDeclared(f.left(space), f.mid(space + 1));
    }
    t.key = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return t;
}

// Index for index in the order of siblingFiles(): loadSiblingFiles reads file i with
// workDefs()[i], so the two lists must change together. The list is built once, on first use.
const QList<db::TableDef>& workDefs()
{
    static const QList<db::TableDef> defs{
        def("SDbumon", "code", "code INTEGER; bumonmei VARCHAR(40); P1 INTEGER; P2 INTEGER; P3 INTEGER; S1 VARCHAR(40); S2 VARCHAR(40);"),
        def("SDkamoku", "code", "code VARCHAR(5); 科目名 VARCHAR(40);" + kFlags),
        def("SDkamoku2", "SNo", "SNo INTEGER; 科目名 VARCHAR(40);" + kFlags + "code VARCHAR(5);"),
        def("SDMkamoku", "BID;code", "BID INTEGER; code VARCHAR(5); 科目名 VARCHAR(40);" + kFlags + "期首繰越 FLOAT; 前年実績 FLOAT;"),
        def("SDMkamoku2", "BID;SNo",
            "BID INTEGER; SNo INTEGER; 科目名 VARCHAR(40);" + kFlags +
                "当初予算 FLOAT; 補正額１ FLOAT; 補正額２ FLOAT; 補正額３ FLOAT; 補正額４ FLOAT; 補正額５ FLOAT; 予算 FLOAT; "
                "前年度予算 FLOAT; 予算増減額 FLOAT; 次年度予算 FLOAT; 予算増減額２ FLOAT; 注記 VARCHAR(40); 注記２ VARCHAR(40); "
                "code VARCHAR(5);"),
        def("SDdenpyou1", "SNo;Sub_No",
            "SNo INTEGER; Sub_No INTEGER; hizuke DATE; Lcode VARCHAR(5); Rcode VARCHAR(5); LHcode VARCHAR(3); RHcode VARCHAR(3); "
            "Lkingaku FLOAT; Rkingaku FLOAT; tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); LflgS INTEGER; RflgS INTEGER; "
            "FlgT INTEGER; FlgU INTEGER; FlgV INTEGER; FlgW INTEGER; FlgX INTEGER; FlgY INTEGER; FlgZ INTEGER;"),
    };
    return defs;
}

const QList<db::TableDef>& linkDefs()
{
    static const QList<db::TableDef> defs{
        def("LinkD", "Skamoku_CD",
            "Skamoku_CD VARCHAR(5); Skamokumei VARCHAR(40); Gkamoku_CD VARCHAR(5); Gkamokumei VARCHAR(40);" + kLinkFlags),
        def("LinkCFD", "Skamoku_SNo",
            "Skamoku_SNo INTEGER; Skamoku_CD VARCHAR(5); Skamokumei VARCHAR(40); Gkamoku_SNo INTEGER; Gkamoku_CD VARCHAR(5); "
            "Gkamokumei VARCHAR(40);" + kLinkFlags),
    };
    return defs;
}

QString fileMissing(const QString& name)
{
    return QStringLiteral("「%1」がありませんので、読み込めません。").arg(name);
}

QString badLine(const QString& name, int line)
{
    return QStringLiteral("「%1」の%2行目が正しくありませんので、読み込めません。").arg(name).arg(line);
}

// The file of that name in the folder, its letter case ignored.
QString findFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // When more than one entry matches apart from case, the first one listed is taken; an empty
    // path means no match.
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

// Turns one trimmed CSV value into the value stored for field f; *ok tells readFile whether it
// fits the field's type.
QVariant convert(const db::FieldDef& f, const QString& s, bool* ok)
{
    *ok = true;
    // An empty value is stored as null and is valid for every type.
    if (s.isEmpty()) return {};
    if (f.type == db::FieldType::Date) {
        // Only the start must match (year, month, day, with '/' or '-'), so a trailing time is
        // ignored; a day that does not exist in its month yields an invalid QDate and *ok false.
        static const QRegularExpression re(QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})"));
        const auto m = re.match(s);
        const QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
        *ok = d.isValid();
        return d;
    }
    // Every other type goes through the database's own conversion, and its DbError becomes *ok
    // false so the caller can name the line.
    try {
        return Database::toStorage(f, s);
    } catch (const db::DbError&) {
        *ok = false;
        return {};
    }
}

using Rows = QList<QVariantList>;

// One file as the rows of its table, values by position, read by the tokenizer every CSV reader
// shares (quoted values keep their commas and line breaks; numbers lose their commas) and checked
// by the record rule: one value per field, nothing after a closing quote, every quote closed.
// Line 1 is the header when it holds the fields' names and is read as data otherwise; blank lines
// hold no row (their count goes to *blankLines); a key the file holds twice refuses it.
Rows readFile(const QString& path, const QString& name, const db::TableDef& t, int* blankLines)
{
    // Only a regular file within the CSV readers' limit: a pipe or a device in the folder under
    // the file's name is refused at once rather than waited on or read without end.
    QByteArray bytes;
    QString why;
    // Open and read failures are reported as the file being missing; any other failure adds the
    // reader's reason on a second line.
    switch (pel::text::readCsvFileBytes(path, bytes, &why)) {
    case pel::text::CsvFileFailure::None: break;
    case pel::text::CsvFileFailure::Open:
    case pel::text::CsvFileFailure::Read: throw ToolError(fileMissing(name));
    default: throw ToolError(QStringLiteral("「%1」を読み込めません。\n").arg(name) + why);
    }
    QString text, what;
    int bad = 0;
    // Bytes that do not decode refuse the whole file, naming the line the decoder stopped at.
    if (!pel::text::decodeCsvBytesChecked(bytes, &text, &bad, &what)) throw ToolError(badLine(name, bad));
    const QList<pel::text::CsvRecord> records = pel::text::parseCsvRecords(text);
    // The departments' file heads its first columns in words; the others write the field names.
    const QStringList labels = t.name == QLatin1String("SDbumon") ? QStringList{QStringLiteral("コード"), QStringLiteral("部門名")}
                                                                  : QStringList{};
    const pel::text::CsvLayout layout = core::csvLayoutOf(t.fields, labels);
    // Column positions of the key fields, in key order; for SDMkamoku2 that is BID, then SNo.
    QList<int> keyColumns;
    for (const QString& k : t.key)
        for (int c = 0; c < t.fields.size(); ++c)
            if (t.fields[c].name == k) keyColumns << c;
    QHash<QString, int> keys;  // the key as written -> its line
    Rows out;
    const qsizetype first = !records.isEmpty() && pel::text::isCsvLayoutHeader(records[0], layout) ? 1 : 0;
    for (qsizetype i = first; i < records.size(); ++i) {
        const pel::text::CsvRecord& r = records[i];
        if (const pel::text::CsvRecordFault f = pel::text::csvRecordFault(r, layout))
            throw ToolError(badLine(name, f.line) + QStringLiteral("\n") + pel::text::csvRecordFaultText(f));
        if (pel::text::isBlankCsvRecord(r)) {
            ++*blankLines;
            continue;
        }
        QVariantList row;
        for (int c = 0; c < t.fields.size(); ++c) {
            bool ok = true;
            QString value = c < r.values.size() ? r.values[c].text.trimmed() : QString();
            // Numbers may carry thousands separators: "1,234" becomes "1234" before conversion,
            // while text keeps its commas.
            if (!t.fields[c].isText()) value = pel::text::removeCsvCommas(value);
            row << convert(t.fields[c], value, &ok);
            if (!ok) throw ToolError(badLine(name, r.line));
        }
        QStringList key;
        for (int c : keyColumns) key << row[c].toString();
        // The key is built from converted values joined by the unit separator 0x1F, so key parts
        // "1","23" and "12","3" stay distinct.
        const QString k = key.join(QChar(0x1F));
        // A repeated key is refused with both lines named: the current line in the first message
        // line, and the earlier one, kept in keys, in the second.
        if (const auto it = keys.constFind(k); it != keys.constEnd())
            throw ToolError(badLine(name, r.line) +
                            QStringLiteral("\n%1 行目と同じキー（%2）です。").arg(*it).arg(key.join(QStringLiteral("、"))));
        keys.insert(k, r.line);
        out << row;
    }
    return out;
}

// The SQL placeholder list for n columns, for n of at least 1: n = 3 gives "?, ?, ?".
QString placeholders(int n)
{
    return QStringLiteral("?") + QStringLiteral(", ?").repeated(n - 1);
}

}  // namespace

const QStringList& siblingFiles()
{
    static const QStringList files{"SBUMON.CSV", "Skamoku.CSV", "Skamoku2.CSV", "SMkamoku.CSV", "SMkamoku2.CSV", "Sdenpyou1.CSV"};
    return files;
}

void prepareSiblingTables(Database& aaa, Database& www)
{
    for (const db::TableDef& t : linkDefs())
        if (!aaa.tableExists(t.name)) aaa.createTable(t);
    prepareSiblingWorkTables(www);
}

void prepareSiblingWorkTables(Database& www)
{
    for (const db::TableDef& t : workDefs())
        if (!www.tableExists(t.name)) www.createTable(t);
}

void refreshFundLinks(Database& aaa, Database& www)
{
    prepareSiblingTables(aaa, www);
    // One LinkCFD row per sibling fund line, matched by Skamoku_SNo: UPDATE first, and INSERT only
    // when it changed no row. Only the S columns are written, so a line's link to this chart (the
    // G columns) survives a reload.
    const Rows lines = www.rows(QStringLiteral("SELECT SNo, code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgH FROM SDkamoku2"));
    Transaction tx(aaa);
    // The UPDATE binds r[1] to r[7] and puts the number last for its WHERE; the INSERT binds r as
    // read, because the SELECT lists its columns in the INSERT's order.
    for (const QVariantList& r : lines)
        if (aaa.exec(QStringLiteral("UPDATE LinkCFD SET Skamoku_CD=?, Skamokumei=?, SFlgA=?, SFlgB=?, SFlgC=?, SFlgG=?, SFlgH=? "
                                    "WHERE Skamoku_SNo=?"),
                     {r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[0]})
            == 0)
            aaa.exec(QStringLiteral("INSERT INTO LinkCFD (Skamoku_SNo, Skamoku_CD, Skamokumei, SFlgA, SFlgB, SFlgC, SFlgG, SFlgH) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     r);
    // Link rows whose sibling line has left SDkamoku2 are deleted, links and all; an empty
    // SDkamoku2 empties LinkCFD.
    QSet<qint64> keep;
    for (const QVariantList& r : lines) keep.insert(r[0].toLongLong());
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT Skamoku_SNo FROM LinkCFD")))
        if (!keep.contains(r[0].toLongLong())) aaa.exec(QStringLiteral("DELETE FROM LinkCFD WHERE Skamoku_SNo=?"), {r[0]});
    tx.commit();
}

QStringList loadSiblingFiles(Database& aaa, Database& www, const QString& folder)
{
    // The load ends in the year's link tables: a locked year refuses it before the work tables
    // are filled for nothing.
    refuseLockedYear(aaa);
    prepareSiblingTables(aaa, www);
    // Every file is read and checked before anything is written.
    std::vector<Rows> data;
    QStringList messages;
    for (int i = 0; i < siblingFiles().size(); ++i) {
        const QString& name = siblingFiles()[i];
        const QString path = findFile(folder, name);
        if (path.isEmpty()) throw ToolError(fileMissing(name));
        int blank = 0;
        // Blank lines do not refuse a file; each file that has some adds one message with its own
        // count.
        data.push_back(readFile(path, name, workDefs()[i], &blank));
        if (blank > 0) messages << QStringLiteral("「%1」の空白行 %2 行は読み飛ばしました。").arg(name).arg(blank);
    }
    {
        // The work tables are emptied and refilled in one work-folder transaction, committed
        // before the data folder is touched.
        Transaction tx(www);
        for (int i = 0; i < workDefs().size(); ++i) {
            const db::TableDef& t = workDefs()[i];
            www.emptyTable(t.name);
            QStringList cols;
            for (const db::FieldDef& f : t.fields) cols << Database::quoteIdent(f.name);
            // The columns are named in declaration order, so each row binds by position exactly as
            // readFile built it.
            db::Statement ins = www.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                                .arg(t.name, cols.join(QStringLiteral(", ")), placeholders(int(cols.size()))));
            for (const QVariantList& r : data[size_t(i)]) ins.bindAll(db::Params(r)).exec();
        }
        tx.commit();
    }

    // LinkD is rebuilt from SDkamoku as LinkCFD is from SDkamoku2: sibling columns are upserted by
    // Skamoku_CD, this chart's columns are kept, and rows of vanished codes are deleted.
    const Rows accounts = www.rows(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgH FROM SDkamoku"));
    Transaction tx(aaa);
    for (const QVariantList& r : accounts)
        if (aaa.exec(QStringLiteral("UPDATE LinkD SET Skamokumei=?, SFlgA=?, SFlgB=?, SFlgC=?, SFlgG=?, SFlgH=? WHERE Skamoku_CD=?"),
                     {r[1], r[2], r[3], r[4], r[5], r[6], r[0]})
            == 0)
            aaa.exec(QStringLiteral("INSERT INTO LinkD (Skamoku_CD, Skamokumei, SFlgA, SFlgB, SFlgC, SFlgG, SFlgH) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     r);
    QSet<QString> codes;
    for (const QVariantList& r : accounts) codes.insert(r[0].toString());
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT Skamoku_CD FROM LinkD")))
        if (!codes.contains(r[0].toString())) aaa.exec(QStringLiteral("DELETE FROM LinkD WHERE Skamoku_CD=?"), {r[0]});
    refreshFundLinks(aaa, www);
    auto dead = [](const QString& s, const QString& g) {
        return QStringLiteral("社福コード%1に連結している学校コード%2は存在しませんのでご確認ください。").arg(s, g);
    };
    // Each link to this chart is checked against kamoku. A code still present has its name
    // refreshed; a code that is gone keeps the code, gets a null name and adds one message.
    // Messages follow sibling-code order, accounts before fund lines.
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT Skamoku_CD, Gkamoku_CD FROM LinkD WHERE COALESCE(Gkamoku_CD,'')<>'' "
                                                         "ORDER BY Skamoku_CD"))) {
        const auto name = aaa.rows(QStringLiteral("SELECT \"科目名\" FROM kamoku WHERE code=?"), {r[1]});
        if (name.isEmpty()) messages << dead(r[0].toString(), r[1].toString());
        aaa.exec(QStringLiteral("UPDATE LinkD SET Gkamokumei=? WHERE Skamoku_CD=?"), {name.isEmpty() ? QVariant() : name[0][0], r[0]});
    }
    // The same check for fund lines, against this chart's line number in kamoku2.
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT Skamoku_SNo, Gkamoku_SNo FROM LinkCFD WHERE COALESCE(Gkamoku_SNo,0)<>0 "
                                                         "ORDER BY Skamoku_SNo"))) {
        const auto name = aaa.rows(QStringLiteral("SELECT \"科目名\" FROM kamoku2 WHERE SNo=?"), {r[1]});
        if (name.isEmpty()) messages << dead(r[0].toString(), r[1].toString());
        aaa.exec(QStringLiteral("UPDATE LinkCFD SET Gkamokumei=? WHERE Skamoku_SNo=?"), {name.isEmpty() ? QVariant() : name[0][0], r[0]});
    }
    tx.commit();
    return messages;
}

bool linkAccount(Database& aaa, const QString& sCode, const QString& gCode, QString* message)
{
    message->clear();
    const auto acc = aaa.rows(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgH FROM kamoku WHERE code=?"), {gCode});
    // A code that is not in the chart, or a heading (acc[0][2] is FlgA), is refused with no
    // message and writes nothing.
    if (acc.isEmpty() || acc[0][2].toInt() != 0) return false;
    const auto link = aaa.rows(QStringLiteral("SELECT COALESCE(SFlgA,0) FROM LinkD WHERE Skamoku_CD=?"), {sCode});
    if (link.isEmpty()) return false;
    // Only a sibling account whose SFlgA is 0 or null takes a link.
    if (link[0][0].toInt() != 0) {
        *message = kMsgNoLinkNeeded;
        return false;
    }
    const QVariantList& a = acc[0];
    aaa.exec(QStringLiteral("UPDATE LinkD SET Gkamoku_CD=?, Gkamokumei=?, GFlgA=?, GFlgB=?, GFlgC=?, GFlgG=?, GFlgH=? WHERE Skamoku_CD=?"),
             {a[0], a[1], a[2], a[3], a[4], a[5], a[6], sCode});
    return true;
}

// Works as linkAccount does, by line numbers; here line[0][3] is FlgA because SNo and code come
// first.
bool linkFundLine(Database& aaa, int sSNo, int gSNo, QString* message)
{
    message->clear();
    const auto line = aaa.rows(QStringLiteral("SELECT SNo, code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgH FROM kamoku2 WHERE SNo=?"), {gSNo});
    if (line.isEmpty() || line[0][3].toInt() != 0) return false;
    const auto link = aaa.rows(QStringLiteral("SELECT COALESCE(SFlgA,0) FROM LinkCFD WHERE Skamoku_SNo=?"), {sSNo});
    if (link.isEmpty()) return false;
    const int f = link[0][0].toInt();
    // Sibling lines with SFlgA 0, 8 or 10 (null counts as 0) may be linked by hand.
    if (f != 0 && f != 10 && f != 8) {
        *message = kMsgNoLinkNeeded;
        return false;
    }
    const QVariantList& l = line[0];
    aaa.exec(QStringLiteral("UPDATE LinkCFD SET Gkamoku_SNo=?, Gkamoku_CD=?, Gkamokumei=?, GFlgA=?, GFlgB=?, GFlgC=?, GFlgG=?, GFlgH=? "
                            "WHERE Skamoku_SNo=?"),
             {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], sSNo});
    return true;
}

void autoLinkFundLines(Database& aaa)
{
    if (!aaa.tableExists(QStringLiteral("LinkD")) || !aaa.tableExists(QStringLiteral("LinkCFD"))) return;  // nothing loaded yet
    Transaction tx(aaa);
    // Each fund line whose SFlgA is 0, 10 or null follows its sibling account through LinkD to
    // this chart's account code, then takes this chart's lowest-numbered fund line of that code
    // whose FlgC equals the line's SFlgC (IS, so two nulls match). The EXISTS test limits the
    // update to lines that have such a candidate; without it, lines with none would have their
    // link overwritten with nulls.
    aaa.exec(QStringLiteral(
        "UPDATE LinkCFD SET (Gkamoku_CD, Gkamoku_SNo, Gkamokumei, GFlgA, GFlgB, GFlgC, GFlgG, GFlgH) = "
        "(SELECT k.code, k.SNo, k.\"科目名\", k.FlgA, k.FlgB, k.FlgC, k.FlgG, k.FlgH FROM kamoku2 k, LinkD d "
        " WHERE d.Skamoku_CD=LinkCFD.Skamoku_CD AND k.code=d.Gkamoku_CD AND k.FlgC IS LinkCFD.SFlgC ORDER BY k.SNo LIMIT 1) "
        "WHERE COALESCE(SFlgA,0) IN (0, 10) AND EXISTS (SELECT 1 FROM kamoku2 k, LinkD d WHERE d.Skamoku_CD=LinkCFD.Skamoku_CD "
        " AND COALESCE(d.Gkamoku_CD,'')<>'' AND k.code=d.Gkamoku_CD AND k.FlgC IS LinkCFD.SFlgC)"));
    tx.commit();
}

void clearEmptyLinks(Database& aaa)
{
    // Written only where a row keeps something to clear: the screen closed after it was only
    // looked at leaves the year as it was (its tables not made, its change mark where it stood).
    const QString links = QStringLiteral("LinkD"), lines = QStringLiteral("LinkCFD");
    // A LinkD row is empty when Gkamoku_CD is null or '' while another G column still holds a
    // value; the COALESCE is non-null exactly when any of them does.
    const QString emptyLink = QStringLiteral(
        " WHERE COALESCE(Gkamoku_CD,'')='' AND COALESCE(Gkamokumei, GFlgA, GFlgB, GFlgC, GFlgG, GFlgH) IS NOT NULL");
    // A LinkCFD row is judged by its line number alone: a null Gkamoku_SNo with a code, name or
    // flag left over.
    const QString emptyLine = QStringLiteral(
        " WHERE Gkamoku_SNo IS NULL AND COALESCE(Gkamokumei, Gkamoku_CD, GFlgA, GFlgB, GFlgC, GFlgG, GFlgH) IS NOT NULL");
    const auto any = [&](const QString& table, const QString& where) {
        return aaa.tableExists(table) && aaa.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table) + where).toInt() > 0;
    };
    // Both counts are taken before any write, so a year with nothing to clear opens no
    // transaction.
    const bool clearLinks = any(links, emptyLink), clearLines = any(lines, emptyLine);
    if (!clearLinks && !clearLines) return;
    Transaction tx(aaa);
    if (clearLinks)
        aaa.exec(QStringLiteral("UPDATE LinkD SET Gkamokumei=NULL, GFlgA=NULL, GFlgB=NULL, GFlgC=NULL, GFlgG=NULL, GFlgH=NULL") +
                 emptyLink);
    if (clearLines)
        aaa.exec(QStringLiteral("UPDATE LinkCFD SET Gkamokumei=NULL, Gkamoku_CD=NULL, GFlgA=NULL, GFlgB=NULL, GFlgC=NULL, "
                                "GFlgG=NULL, GFlgH=NULL") +
                 emptyLine);
    tx.commit();
}

QString importSibling(Database& aaa, Database& www, int bumon, int headPM1)
{
    refuseLockedYear(aaa);
    prepareSiblingTables(aaa, www);
    // Checked before the transaction, so a refused department leaves the year untouched.
    if (!journal::isInputDepartment(aaa, bumon))
        throw ToolError(QStringLiteral("ここは入力部門ではないので、選択できません。"));
    // Maps a sibling account code to this chart's code; an unlinked row maps to an empty string,
    // the same answer as a code that is not listed.
    QHash<QString, QString> accountLink;
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT Skamoku_CD, Gkamoku_CD FROM LinkD")))
        accountLink.insert(r[0].toString(), r[1].toString());
    // Only linked lines are kept, so a missing entry gives a null QVariant and the line is
    // skipped.
    QHash<qint64, QVariant> lineLink;
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT Skamoku_SNo, Gkamoku_SNo FROM LinkCFD WHERE Gkamoku_SNo IS NOT NULL")))
        lineLink.insert(r[0].toLongLong(), r[1]);
    QStringList budgetCols;
    for (const QString& b : kBudgets) budgetCols << Database::quoteIdent(b);
    QStringList report;

    Transaction tx(aaa);
    // A null FlgT counts as department 0, so an import into department 0 also removes vouchers
    // that have no department.
    aaa.exec(QStringLiteral("DELETE FROM denpyou1 WHERE COALESCE(FlgT,0)=?"), {bumon});
    QStringList nulls;
    for (const QString& c : budgetCols + QStringList{"\"注記\"", "\"注記２\""}) nulls << c + QStringLiteral("=NULL");
    // Budgets, notes, opening balances and last year's results start null, so the additions below
    // start from 0 through COALESCE, and a column with no linked sibling value stays null.
    aaa.exec(QStringLiteral("UPDATE Mkamoku SET %1, \"期首繰越\"=NULL, \"前年実績\"=NULL WHERE B_ID=?").arg(nulls.join(", ")), {bumon});
    aaa.exec(QStringLiteral("UPDATE Mkamoku2 SET %1 WHERE B_ID=?").arg(nulls.join(", ")), {bumon});

    // Numbers: per department from the department's first number (its range is free now), with
    // one series after the journal's last number.
    int next = headPM1 == 1 ? bumon * journal::BumonDenpyoBase + 1
                            : int(aaa.scalar(QStringLiteral("SELECT COALESCE(MAX(SNo),0) FROM denpyou1")).toLongLong()) + 1;
    // The 20 placeholders take SDdenpyou1's columns in declaration order, as SELECT * returns
    // them: 0 is SNo, 3 and 4 the codes, 7 and 8 the amounts, 13 FlgT. With headPM1 other than 1,
    // next is read after the delete, so a highest remaining number of 120 gives 121.
    db::Statement ins = aaa.prepare(QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2, "
        "LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ) VALUES (%1)").arg(placeholders(20)));
    // Rounds to the Currency precision and back to double; null stays null, so a missing amount is
    // not written as 0.
    auto money = [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(db::Currency::fromDouble(v.toDouble()).toDouble()); };

    // Every marked sibling department is merged into the one target department, and their values
    // add together in the same balances and budgets.
    for (const QVariantList& b : www.rows(QStringLiteral("SELECT code FROM SDbumon WHERE P1=1 ORDER BY code"))) {
        const int c = b[0].toInt();
        for (const QVariantList& r : www.rows(QStringLiteral("SELECT code, \"期首繰越\" FROM SDMkamoku WHERE BID=?"), {c})) {
            const QString g = accountLink.value(r[0].toString());
            if (g.isEmpty() || r[1].isNull()) continue;
            // The value is added, not set: sibling accounts of 100 and 50 linked to one chart
            // account give 150, rounded to four places.
            aaa.exec(QStringLiteral("UPDATE Mkamoku SET \"期首繰越\"=ROUND(COALESCE(\"期首繰越\",0)+?, 4) WHERE B_ID=? AND code=?"),
                     {money(r[1]), bumon, g});
        }
        const QString budgetSelect = budgetCols.join(QStringLiteral(", "));
        for (const QVariantList& r : www.rows(
                 QStringLiteral("SELECT SNo, %1, \"注記\", \"注記２\" FROM SDMkamoku2 WHERE BID=?").arg(budgetSelect), {c})) {
            const QVariant g = lineLink.value(r[0].toLongLong());
            if (g.isNull()) continue;
            QStringList sets;
            db::Params p;
            // Each budget adds to the target line, with a null sibling value adding 0.
            for (int i = 0; i < kBudgets.size(); ++i) {
                sets << QStringLiteral("%1=ROUND(COALESCE(%1,0)+?, 4)").arg(budgetCols[i]);
                p.add(money(r[1 + i]).isNull() ? QVariant(0.0) : money(r[1 + i]));
            }
            sets << QStringLiteral("\"注記\"=?") << QStringLiteral("\"注記２\"=?");
            // The notes are set, not added, so the last sibling line linked to a target line
            // leaves its notes; bumon and g fill the WHERE last.
            p.add(r[12]).add(r[13]).add(bumon).add(g);
            aaa.exec(QStringLiteral("UPDATE Mkamoku2 SET %1 WHERE B_ID=? AND SNo=?").arg(sets.join(", ")), p);
        }
        // The journal: a new number at each sibling voucher that has a written line.
        std::optional<qint64> prevVoucher;
        int sno = 0;
        // prevVoucher restarts for each department while next runs on, so each department's
        // vouchers get fresh numbers even when sibling numbers repeat.
        for (const QVariantList& r : www.rows(QStringLiteral("SELECT * FROM SDdenpyou1 WHERE FlgT=? ORDER BY SNo, Sub_No"), {c})) {
            const QString l = accountLink.value(r[3].toString());
            const QString rr = accountLink.value(r[4].toString());
            const bool differ = money(r[7]) != money(r[8]);
            // A line whose two amounts are equal needs both codes: if either is missing, the line
            // is skipped and the message names the right-side code. A line that gets past this
            // test with a missing code has unequal amounts, and it is written with that side's
            // code null.
            if (!differ && (l.isEmpty() || rr.isEmpty())) {
                report << QStringLiteral("社会福祉法人会計の伝票番号【%1】の科目コード【%2】の相手科目が、学校法人会計への対応コードが"
                                         "設定されていませんのでスキップします。")
                              .arg(r[0].toString(), r[4].toString());
                continue;
            }
            if (l.isEmpty() || rr.isEmpty())
                report << QStringLiteral("社会福祉法人会計の伝票番号【%1】の科目コード【%2】は学校法人会計への対応コードが設定されて"
                                         "いませんので、科目コードなしで読み込みました。")
                              .arg(r[0].toString(), l.isEmpty() ? r[3].toString() : r[4].toString());
            // A new number is taken at each change of sibling voucher among the lines written:
            // voucher 5 with two lines, then voucher 7, with next at 121, give 121, 121, 122. A
            // voucher whose lines are all skipped takes no number.
            if (!prevVoucher || *prevVoucher != r[0].toLongLong()) sno = next++;
            prevVoucher = r[0].toLongLong();
            // The row is written as read except the number, the mapped codes, the rounded amounts
            // and FlgT, which takes the target department; Sub_No and the other flags are kept.
            QVariantList v = r;
            v[0] = sno;
            v[3] = l.isEmpty() ? QVariant() : QVariant(l);
            v[4] = rr.isEmpty() ? QVariant() : QVariant(rr);
            v[7] = money(r[7]);
            v[8] = money(r[8]);
            v[13] = bumon;
            ins.bindAll(db::Params(v)).exec();
        }
    }
    // Account budgets from the fund-statement lines of the same code (the last line wins).
    QStringList copy;
    for (const QString& c : budgetCols + QStringList{"\"注記\"", "\"注記２\""}) copy << c;
    // Each account of the department whose code has a fund line takes that line's budgets and
    // notes, from the highest SNo when there are several; accounts with no such line keep the
    // nulls set above.
    aaa.exec(QStringLiteral("UPDATE Mkamoku SET (%1) = (SELECT %1 FROM Mkamoku2 m WHERE m.B_ID=Mkamoku.B_ID AND m.code=Mkamoku.code "
                            "ORDER BY m.SNo DESC LIMIT 1) WHERE B_ID=? AND EXISTS (SELECT 1 FROM Mkamoku2 m WHERE "
                            "m.B_ID=Mkamoku.B_ID AND m.code=Mkamoku.code)")
                 .arg(copy.join(", ")),
             {bumon});
    tx.commit();
    // Announced only after the commit, so an import that fails announces nothing.
    for (const char* t : {"denpyou1", "Mkamoku", "Mkamoku2"}) aaa.tableChanged(QString::fromLatin1(t));
    return report.join(QLatin1Char('\n'));
}

QString readSiblingFolder(Database& hm)
{
    return core::readRegist(hm, kRegLinkD).S(2);
}

void writeSiblingFolder(Database& hm, const QString& folder)
{
    // UPDATE first, and INSERT only when row kRegLinkD does not exist yet.
    if (hm.exec(QStringLiteral("UPDATE Regist SET S2=? WHERE ID=?"), {folder, kRegLinkD}) == 0)
        hm.exec(QStringLiteral("INSERT INTO Regist (ID, S2) VALUES (?, ?)"), {kRegLinkD, folder});
}

}  // namespace pel::migration
