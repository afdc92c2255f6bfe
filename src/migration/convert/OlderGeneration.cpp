/*
 * Converts the older program's CSV exports in the Conv folder into the open year, one option (0 to
 * 8) at a time. convertFiles names each option's files, and each file is either loaded through its
 * Layout into a staging table in `www` or, for the journal, read into memory. Only after every
 * file was found and read does the second step read the link tables (Links). In one transaction it
 * then either sums amounts through account, line and department links into the year's master
 * tables in `aaa` (addAmounts), or rewrites code-mapped rows into WKTBL0, WKTBL1, TEKIYOU, DMemH
 * and DMem of `www` or denpyou1 of `aaa`. Failures return as the outcome's error, and `ran` is set
 * only when the whole option went through.
 */
#include "migration/convert/OlderGeneration.h"

#include "core/startup/DataLock.h"
#include "core/tools/TableCsv.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/TableDef.h"
#include "platform/text/Csv.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace pel::migration {

using db::Currency;
using db::Params;

namespace {

// Joins the parts of a composite key into one string so they can serve as a map key and be split
// back for binding; a code containing this character would split wrongly.
const QChar kSep(0x1f);  // joins the parts of a composite key

// The nine budget columns, split on ';' and used both as staging and as target columns by options
// 1 and 8.
const QString kNine = QStringLiteral("当初予算;補正額１;補正額２;補正額３;補正額４;補正額５;予算;前年度予算;次年度予算");

// The staging layouts (fields in the file's column order) and their keys.
struct Layout {
    // fields lists "name TYPE" pairs separated by ';' in the file's column order, and key lists
    // the key fields separated by ';' (empty for none). Several layouts share a table name; each
    // load drops and recreates its table, and no option uses two layouts with the same name.
    QString table, fields, key;
};
const Layout kMkamoku{QStringLiteral("convert"),
                      QStringLiteral("B_ID INTEGER; code VARCHAR(5); 科目名 VARCHAR(40); 当初予算 MONEY; 期首繰越 MONEY"),
                      QStringLiteral("B_ID;code")};
const Layout kMhojo{QStringLiteral("convert2"),
                    QStringLiteral("B_ID INTEGER; kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20); 期首繰越 MONEY"),
                    QStringLiteral("B_ID;kamoku_CD;hojo_CD")};
const Layout kMkamoku2{QStringLiteral("convert3"),
                       QStringLiteral("B_ID INTEGER; SNo INTEGER; 科目名 VARCHAR(40); 当初予算 MONEY; 補正額１ MONEY; "
                                      "補正額２ MONEY; 補正額３ MONEY; 補正額４ MONEY; 補正額５ MONEY; 予算 MONEY; "
                                      "前年度予算 MONEY; 次年度予算 MONEY; code VARCHAR(5)"),
                       QStringLiteral("B_ID;SNo")};
// No key: the file's order is kept and later read back by rowid.
const Layout kWktbl1{QStringLiteral("convert"), QStringLiteral("code1 VARCHAR(5); renNO INTEGER; code2 VARCHAR(5); F INTEGER"), {}};
const Layout kTekiyou{QStringLiteral("convert"),
                      QStringLiteral("code1 VARCHAR(5); code2 VARCHAR(5); renNO INTEGER; 摘要名 VARCHAR(60); BMNFlg INTEGER"), {}};
const Layout kDenpyou{QStringLiteral("convert"),
                      QStringLiteral("SNo INTEGER; Sub_No INTEGER; hizuke DATE; Lcode VARCHAR(5); Rcode VARCHAR(5); "
                                     "LHcode VARCHAR(3); RHcode VARCHAR(3); Lkingaku MONEY; Rkingaku MONEY; "
                                     "tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); LflgS INTEGER; RflgS INTEGER; FlgT INTEGER; "
                                     "FlgU INTEGER; FlgV INTEGER; FlgW INTEGER; FlgX INTEGER; FlgY INTEGER; FlgZ INTEGER"),
                      QStringLiteral("SNo;Sub_No")};
// The account file with all budget columns, used by options 7 and 8; option 0 reads the same file
// through kMkamoku and ignores the extra columns.
const Layout kMkamokuFull{QStringLiteral("convert4"),
                          QStringLiteral("B_ID INTEGER; code VARCHAR(5); 科目名 VARCHAR(40); 当初予算 MONEY; 期首繰越 MONEY; "
                                         "補正額１ MONEY; 補正額２ MONEY; 補正額３ MONEY; 補正額４ MONEY; 補正額５ MONEY; "
                                         "予算 MONEY; 前年度予算 MONEY; 次年度予算 MONEY"),
                          QStringLiteral("B_ID;code")};
const Layout kWktbl0{QStringLiteral("convert"), QStringLiteral("renNo SMALLINT; code1 VARCHAR(5); F SMALLINT"), QStringLiteral("renNo")};
const Layout kDMemH{QStringLiteral("convert"), QStringLiteral("ID INTEGER; Name VARCHAR(20)"), {}};
const Layout kDMem{QStringLiteral("convert2"),
                   QStringLiteral("SNo INTEGER; Sub_No INTEGER; hizuke DATE; Lcode VARCHAR(5); Rcode VARCHAR(5); "
                                  "LHcode VARCHAR(3); RHcode VARCHAR(3); Lkingaku MONEY; Rkingaku MONEY; "
                                  "tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); LflgS SMALLINT; RflgS SMALLINT; FlgT SMALLINT; "
                                  "FlgU SMALLINT; FlgV SMALLINT; FlgW SMALLINT; Lkamoku VARCHAR(40); Rkamoku VARCHAR(40); "
                                  "LHkamoku VARCHAR(20); RHkamoku VARCHAR(20); Bumonmei VARCHAR(20)"),
                   {}};

// Each part is split at its first blank into a name and a declared type: "補正額１ MONEY" gives field
// 補正額１ of type MONEY.
db::TableDef tableOf(const Layout& l)
{
    db::TableDef def;
    def.name = l.table;
    for (const QString& part : l.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const int blank = p.indexOf(QLatin1Char(' '));
        def.fields << db::fieldFromDeclared(p.left(blank), p.mid(blank + 1).trimmed());
    }
    if (!l.key.isEmpty()) def.key = l.key.split(QLatin1Char(';'));
    return def;
}

// Empty text is stored as NULL rather than ''.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The file of the folder with this name, ignoring case; empty when there is none.
QString findFile(const QString& folder, const QString& name)
{
    // The same case-insensitive search as in the link-table loader: top-level files only, first
    // match in the listing.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(e);
    return {};
}

// The links of the data folder.
struct Links {
    struct Account {
        // FlgC is kept for option 0's sign rule; a NULL Ncode is kept as an empty string.
        int flgA = 0, flgC = 0;
        QString ncode;
    };
    std::map<QString, Account> kamoku;                        // old code
    // The new code may be empty when the link has none; addAmounts then finds no target row and
    // the line adds nothing.
    std::vector<std::pair<QString, QString>> kamokuLines;     // old → new, FlgA 0 or 10, old-code order
    // SNo and NSNo are held as text (NULL gives ''), matching the text keys readStaged and
    // addAmounts build.
    std::vector<std::pair<QString, QString>> kamoku2Lines;    // old SNo → NSNo, FlgA 0 or 10
    std::map<std::pair<QString, QString>, std::pair<QString, QString>> hojo;  // old → new
    // Both sides are joined with kSep, the same form addAmounts builds from the two key fields of
    // the staging and target rows.
    std::vector<std::pair<QString, QString>> hojoLines;       // composite keys, key order
    std::map<int, QVariant> bumon;                            // old code → Ncode (may be NULL)
    std::vector<std::pair<int, int>> depts;                   // old → new with Ncode > 0, old order

    // Reads the four link tables once per conversion; every later lookup works on these copies.
    explicit Links(db::Database& aaa)
    {
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT code, FlgA, FlgC, Ncode FROM Convkamoku ORDER BY code"))) {
            // Every row is kept here whatever its level, so account() also maps codes of other
            // levels; only the lines used for amounts are limited to FlgA 0 or 10.
            kamoku[r[0].toString()] = {r[1].toInt(), r[2].toInt(), r[3].toString()};
            if (r[1].toInt() == 0 || r[1].toInt() == 10) kamokuLines.push_back({r[0].toString(), r[3].toString()});
        }
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT SNo, FlgA, NSNo FROM Convkamoku2 ORDER BY SNo")))
            if (r[1].toInt() == 0 || r[1].toInt() == 10) kamoku2Lines.push_back({r[0].toString(), r[2].toString()});
        for (const QVariantList& r : aaa.rows(QStringLiteral(
                 "SELECT kamoku_CD, hojo_CD, Nkamoku_CD, Nhojo_CD FROM Convhojokamoku ORDER BY kamoku_CD, hojo_CD"))) {
            hojo[{r[0].toString(), r[1].toString()}] = {r[2].toString(), r[3].toString()};
            hojoLines.push_back({r[0].toString() + kSep + r[1].toString(), r[2].toString() + kSep + r[3].toString()});
        }
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT code, Ncode FROM ConvBUMON ORDER BY code"))) {
            bumon[r[0].toInt()] = r[1];
            // A NULL or non-positive Ncode stays in bumon, where it maps to that value, but is
            // left out of depts.
            if (!r[1].isNull() && r[1].toInt() > 0) depts.push_back({r[0].toInt(), r[1].toInt()});
        }
    }
    // The new code of an old account; empty without a link row.
    QString account(const QString& old) const
    {
        // A code with no link row and a link row with an empty Ncode both give ''; option 2 tells
        // them apart by checking kamoku.count first.
        const auto it = kamoku.find(old);
        return it == kamoku.end() ? QString() : it->second.ncode;
    }
};

// Staging rows keyed by (department, key) → values of the columns.
using Staged = std::map<std::pair<int, QString>, std::vector<Currency>>;

// Builds (B_ID, key) → amounts, with the key fields read as text and joined by kSep: kamoku_CD 101
// and hojo_CD 001 give "101" + kSep + "001". The amounts follow `columns` by position.
Staged readStaged(db::Database& www, const QString& table, const QStringList& keyFields, const QStringList& columns)
{
    Staged out;
    QStringList cols = {QStringLiteral("B_ID")};
    for (const QString& k : keyFields) cols << db::Database::quoteIdent(k);
    for (const QString& c : columns) cols << db::Database::quoteIdent(c);
    db::Query q = www.query(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), db::Database::quoteIdent(table)));
    while (q.next()) {
        QStringList key;
        for (int i = 0; i < keyFields.size(); ++i) key << q.toString(1 + i);
        std::vector<Currency> v;
        for (int i = 0; i < columns.size(); ++i) v.push_back(q.toCurrency(1 + int(keyFields.size()) + i));
        out[{int(q.toInt(0)), key.join(kSep)}] = v;
    }
    return out;
}

// The department walk with a line walk: clears the target's columns in every row, then adds
// the staged amounts of each linked (department, line) into the target rows that exist. sign
// gives +1 or -1 for (old key, new target row).
void addAmounts(db::Database& aaa, db::Database& www, const Links& links, const QString& target,
                const QStringList& targetKey, const QString& staging, const QStringList& stagingKey,
                const std::vector<std::pair<QString, QString>>& lines, const QStringList& stagingCols,
                const QStringList& targetCols, const std::function<int(const QString&, const QVariantList&)>& sign = {})
{
    // stagingCols must hold at least as many columns as targetCols, matched by position: staged
    // value i goes into target column i.
    const Staged staged = readStaged(www, staging, stagingKey, stagingCols);
    // Target rows: (department, key) → extra values the sign rule reads (FlgC).
    std::map<std::pair<int, QString>, QVariantList> rows;
    {
        QStringList cols = {QStringLiteral("B_ID")};
        for (const QString& k : targetKey) cols << db::Database::quoteIdent(k);
        // Only Mkamoku reads FlgC, which option 0's sign rule compares; other targets carry an
        // empty list.
        const bool flgC = target == QLatin1String("Mkamoku");
        if (flgC) cols << QStringLiteral("FlgC");
        db::Query q = aaa.query(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), db::Database::quoteIdent(target)));
        while (q.next()) {
            QStringList key;
            for (int i = 0; i < targetKey.size(); ++i) key << q.toString(1 + i);
            rows[{int(q.toInt(0)), key.join(kSep)}] = flgC ? QVariantList{q.value(1 + int(targetKey.size()))} : QVariantList{};
        }
    }
    std::map<std::pair<int, QString>, std::vector<Currency>> sums;
    // Sums over every pair of department link and line link whose target row and staged row both
    // exist, so several old departments or old lines linked to one new row add up. With old
    // departments 1 and 2 both linked to 1, old account 101 linked to 201, and 期首繰越 of 500 and 300
    // staged, row (1, 201) gets 800.
    for (const auto& [oldDept, newDept] : links.depts) {
        for (const auto& [oldKey, newKey] : lines) {
            const auto t = rows.find({newDept, newKey});
            const auto s = staged.find({oldDept, oldKey});
            if (t == rows.end() || s == staged.end()) continue;
            // Without a sign rule the amount is added as it is; a rule giving -1 subtracts it.
            const int k = sign ? sign(oldKey, t->second) : 1;
            auto& sum = sums[{newDept, newKey}];
            sum.resize(targetCols.size());
            for (int i = 0; i < targetCols.size(); ++i) sum[size_t(i)] = sum[size_t(i)] + s->second[size_t(i)] * k;
        }
    }
    QStringList clear, set;
    for (const QString& c : targetCols) {
        clear << db::Database::quoteIdent(c) + QStringLiteral(" = NULL");
        set << db::Database::quoteIdent(c) + QStringLiteral(" = ?");
    }
    // Every target row loses these columns first, including rows of unlinked departments and rows
    // no link reaches, so those end NULL rather than keeping old values; the target's other
    // columns are untouched.
    aaa.exec(QStringLiteral("UPDATE %1 SET %2").arg(db::Database::quoteIdent(target), clear.join(QStringLiteral(", "))));
    QStringList where = {QStringLiteral("B_ID = ?")};
    for (const QString& k : targetKey) where << db::Database::quoteIdent(k) + QStringLiteral(" = ?");
    db::Statement up(aaa, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(db::Database::quoteIdent(target), set.join(QStringLiteral(", ")),
                                   where.join(QStringLiteral(" AND "))));
    // The binding order follows the statement: the sums, then B_ID, then the key parts split back
    // on kSep.
    for (const auto& [key, sum] : sums) {
        Params p;
        for (const Currency& c : sum) p.add(c.toDouble());
        p.add(key.first);
        for (const QString& part : key.second.split(kSep)) p.add(part);
        // The prepared statement is reused for every row, so its bindings are cleared before each
        // one.
        up.clearBindings();
        up.bindAll(p);
        up.exec();
    }
}

// The journal file read straight into memory: every value converted as its staging field
// would store it, (SNo, Sub_No) unique, the lines in key order. The same checks and messages as
// loading it into the staging table, without writing and reading 200,000 rows twice.
QList<QVariantList> readJournalFile(const QString& path, ui::Messages& shown)
{
    QList<text::CsvRecord> records;
    QString error;
    // An unreadable file ends the conversion with the reader's message, before anything is
    // cleared.
    if (!text::readCsvFileRecords(path, records, &error)) throw db::DbError(error);
    const db::TableDef def = tableOf(kDenpyou);
    QList<QVariantList> out;
    out.reserve(records.size());
    std::set<std::pair<qint64, qint64>> keys;
    // Line 1 is read as data unless it is the header (the fields' names).
    const text::CsvLayout layout = core::csvLayoutOf(def.fields);
    const qsizetype first = !records.isEmpty() && text::isCsvLayoutHeader(records[0], layout) ? 1 : 0;
    int blank = 0, firstBlank = 0;
    for (qsizetype i = first; i < records.size(); ++i) {
        const text::CsvRecord rec = std::move(records[i]);
        // A malformed record stops the whole read as a conversion error.
        if (const text::CsvRecordFault f = text::csvRecordFault(rec, layout))
            throw db::DbError(text::csvRecordFaultText(f), db::DbError::Kind::Conversion);
        // Blank lines are counted and only the first one's line number is kept, for a single
        // message at the end.
        if (text::isBlankCsvRecord(rec)) {  // no row, and said
            if (blank++ == 0) firstBlank = rec.line;
            continue;
        }
        QVariantList row;
        row.reserve(17);
        // Only the first 17 fields (SNo to FlgW) are converted; FlgX, FlgY and FlgZ are not read,
        // and missing trailing values become NULL.
        for (int c = 0; c < 17; ++c) {
            const db::FieldDef& f = def.fields[c];
            QString t = c < rec.values.size() ? rec.values[c].text : QString();
            // Numbers and dates lose thousands separators and surrounding blanks, so " 1,200 "
            // becomes "1200"; text is kept untrimmed.
            if (!f.isText()) t = text::removeCsvCommas(t).trimmed();
            if (t.isEmpty()) {
                row << QVariant();
                continue;
            }
            // Text goes in as it is: the write cuts it to its field's width.
            if (f.isText()) {
                row << t;
                continue;
            }
            try {
                row << db::Database::toStorage(f, t);
            } catch (const db::DbError& e) {
                // The line and field name are put in front, and the underlying message is cut to
                // 200 characters.
                throw db::DbError(QStringLiteral("%1 行目の %2：%3").arg(rec.line).arg(f.name, e.message().left(200)),
                                  db::DbError::Kind::Conversion);
            }
        }
        // A NULL SNo or Sub_No counts as 0 in this duplicate test.
        if (!keys.insert({row[0].toLongLong(), row[1].toLongLong()}).second)
            throw db::DbError(QStringLiteral("%1 行目：キーが重複しています（SNo=%2 Sub_No=%3）。")
                                  .arg(rec.line)
                                  .arg(row[0].toString(), row[1].toString()),
                              db::DbError::Kind::DuplicateKey);
        out << row;
    }
    if (blank > 0) shown.append({text::skippedBlankLinesText(blank, firstBlank)});
    const auto byKey = [](const QVariantList& a, const QVariantList& b) {
        return std::pair(a[0].toLongLong(), a[1].toLongLong()) < std::pair(b[0].toLongLong(), b[1].toLongLong());
    };
    // A file already in (SNo, Sub_No) order skips the sort.
    if (!std::is_sorted(out.begin(), out.end(), byKey)) std::stable_sort(out.begin(), out.end(), byKey);
    return out;
}

}  // namespace

QStringList convertFiles(int option)
{
    // Each name's position matches the layout runConversion picks for it; an unknown option gives
    // no files.
    switch (option) {
    case 0: return {QStringLiteral("ConvMkamoku.csv"), QStringLiteral("ConvMhojokamoku.csv")};
    case 1: return {QStringLiteral("ConvMkamoku2.csv")};
    case 2: return {QStringLiteral("ConvWKTBL0.csv")};
    case 3: return {QStringLiteral("ConvWKTBL1.csv")};
    case 4: return {QStringLiteral("Convtekiyou.csv")};
    case 5: return {QStringLiteral("ConvDMemH.csv"), QStringLiteral("ConvDMem.csv")};
    case 6: return {QStringLiteral("Convdenpyou1.csv")};
    case 7: return {QStringLiteral("ConvMkamoku2.csv"), QStringLiteral("ConvMkamoku.csv")};
    case 8: return {QStringLiteral("ConvMkamoku.csv")};
    default: return {};
    }
}

ConvertOutcome runConversion(int option, const QString& convFolder, db::Database& aaa, db::Database& www)
{
    ConvertOutcome out;
    // An option outside 0 to 8 returns an outcome with neither an error nor ran set.
    if (option < 0 || option > 8) return out;
    if (!QDir(convFolder).exists()) {
        out.error = kMsgNoConvFolder;
        return out;
    }
    // A locked year (by another program since it was opened, too) takes no conversion: refused
    // before a file is staged or anything of the year cleared, naming its folder.
    out.error = core::lockRefusal(aaa, aaa.folder());
    if (!out.error.isEmpty()) return out;
    // The staging layouts of each file, in the order of convertFiles.
    std::vector<const Layout*> layouts;
    // The same order as convertFiles, so layouts[i] describes files[i].
    switch (option) {
    case 0: layouts = {&kMkamoku, &kMhojo}; break;
    case 1: layouts = {&kMkamoku2}; break;
    case 2: layouts = {&kWktbl0}; break;
    case 3: layouts = {&kWktbl1}; break;
    case 4: layouts = {&kTekiyou}; break;
    case 5: layouts = {&kDMemH, &kDMem}; break;
    case 6: layouts = {&kDenpyou}; break;
    case 7: layouts = {&kMkamoku2, &kMkamokuFull}; break;
    case 8: layouts = {&kMkamokuFull}; break;
    }
    const QStringList files = convertFiles(option);
    // Every file is there and reads cleanly before anything is cleared.
    QList<QVariantList> journal;
    // This first step touches only memory and the staging tables of `www`; the first missing or
    // unreadable file ends the run with nothing of the year changed.
    for (int i = 0; i < files.size(); ++i) {
        const QString path = findFile(convFolder, files[i]);
        if (path.isEmpty()) {
            out.error = kMsgNoConvFile.arg(files[i]);
            return out;
        }
        try {
            // The journal is read into memory, not into a staging table.
            if (option == 6) {
                journal = readJournalFile(path, out.shown);
                continue;
            }
            // The staging table is rebuilt every time, so rows from an earlier conversion never
            // mix in.
            www.dropTable(layouts[size_t(i)]->table);
            www.createTable(tableOf(*layouts[size_t(i)]));
            core::CsvReadOptions o;
            o.warn = false;
            // The older program's account file holds the budget columns after these, which this
            // conversion does not take (the full layout reads them).
            o.extraColumnsIgnored = layouts[size_t(i)] == &kMkamoku;
            out.shown += core::CsvToTable(path, www, layouts[size_t(i)]->table, 0, o).messages;
        } catch (const db::DbError& e) {
            out.error = e.message();
            return out;
        }
    }

    try {
        // The links are read once, after all files passed, and shared by every branch below.
        const Links links(aaa);
        const QStringList nine = kNine.split(QLatin1Char(';'));
        switch (option) {
        case 0: {
            db::Transaction tx(aaa);
            std::map<QString, int> oldFlgC;
            for (const auto& [code, a] : links.kamoku) oldFlgC[code] = a.flgC;
            // Option 0 carries the old 当初予算 into 前年実績 and 期首繰越 into 期首繰越. The sign flips when the
            // old account's FlgC differs from the new one's: old FlgC 1 onto new FlgC 2 turns a
            // staged 500 into -500.
            addAmounts(aaa, www, links, QStringLiteral("Mkamoku"), {QStringLiteral("code")}, kMkamoku.table,
                       {QStringLiteral("code")}, links.kamokuLines, {QStringLiteral("当初予算"), QStringLiteral("期首繰越")},
                       {QStringLiteral("前年実績"), QStringLiteral("期首繰越")},
                       [&](const QString& old, const QVariantList& target) {
                           return oldFlgC[old] == target.value(0).toInt() ? 1 : -1;
                       });
            // Sub-account opening balances are added without a sign rule.
            addAmounts(aaa, www, links, QStringLiteral("Mhojokamoku"), {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")},
                       kMhojo.table, {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")}, links.hojoLines,
                       {QStringLiteral("期首繰越")}, {QStringLiteral("期首繰越")});
            tx.commit();
            break;
        }
        case 1: {
            db::Transaction tx(aaa);
            // Option 1 carries all nine budget columns of the fund lines.
            addAmounts(aaa, www, links, QStringLiteral("Mkamoku2"), {QStringLiteral("SNo")}, kMkamoku2.table,
                       {QStringLiteral("SNo")}, links.kamoku2Lines, nine, nine);
            tx.commit();
            break;
        }
        case 7: {
            db::Transaction tx(aaa);
            // Option 7 sets only 前年度予算, of both fund lines and accounts, in one transaction; the
            // other budget columns keep their values.
            addAmounts(aaa, www, links, QStringLiteral("Mkamoku2"), {QStringLiteral("SNo")}, kMkamoku2.table,
                       {QStringLiteral("SNo")}, links.kamoku2Lines, {QStringLiteral("前年度予算")}, {QStringLiteral("前年度予算")});
            addAmounts(aaa, www, links, QStringLiteral("Mkamoku"), {QStringLiteral("code")}, kMkamokuFull.table,
                       {QStringLiteral("code")}, links.kamokuLines, {QStringLiteral("前年度予算")}, {QStringLiteral("前年度予算")});
            tx.commit();
            break;
        }
        case 8: {
            db::Transaction tx(aaa);
            addAmounts(aaa, www, links, QStringLiteral("Mkamoku"), {QStringLiteral("code")}, kMkamokuFull.table,
                       {QStringLiteral("code")}, links.kamokuLines, nine, nine);
            tx.commit();
            break;
        }
        case 2: {
            // The staged rows are read in file order (by rowid) before the transaction on `www`
            // opens.
            const QList<QVariantList> staged = www.rows(QStringLiteral("SELECT renNo, code1, F FROM convert ORDER BY rowid"));
            db::Transaction tx(www);
            www.exec(QStringLiteral("DELETE FROM WKTBL0"));
            for (const QVariantList& r : staged) {
                const QString old = r[1].toString();
                // A linked code takes its new code (empty when the link has none); an unlinked one stays.
                const QString code = links.kamoku.count(old) ? links.account(old) : old;
                // renNo and F are kept as the file gives them.
                www.exec(QStringLiteral("INSERT INTO WKTBL0 (renNo, code1, F) VALUES (?,?,?)"), {r[0], textOrNull(code), r[2]});
            }
            tx.commit();
            break;
        }
        case 3:
        case 4: {
            const bool dict = option == 4;
            // The staged renNO is not read: numbers are assigned anew below.
            const QList<QVariantList> staged = www.rows(
                dict ? QStringLiteral("SELECT code1, code2, 摘要名, BMNFlg FROM convert ORDER BY rowid")
                     : QStringLiteral("SELECT code1, code2, F FROM convert ORDER BY rowid"));
            // Rows grouped by their new codes in the order the groups first appear, numbered
            // 1, 2, 3 … within a group in file order.
            std::vector<QString> order;
            std::map<QString, std::vector<QVariantList>> groups;
            for (QVariantList r : staged) {
                // Here an unlinked code becomes empty, unlike option 2; a row whose two codes both
                // end up empty is dropped.
                r[0] = links.account(r[0].toString());
                r[1] = links.account(r[1].toString());
                if (r[0].toString().isEmpty() && r[1].toString().isEmpty()) continue;
                // A department in BMNFlg takes its new code when ConvBUMON has a row for it, NULL
                // when that link has none; an unknown department stays as it is.
                if (dict && !r[3].isNull()) {
                    const auto b = links.bumon.find(r[3].toInt());
                    if (b != links.bumon.end()) r[3] = b->second;
                }
                // TEKIYOU groups by both codes and WKTBL1 by code1 alone. WKTBL1 rows mapped to
                // (X, a), (Y, b), (X, c) give X renNO 1 and 2 and Y renNO 1, with X's rows written
                // first.
                const QString group = dict ? r[0].toString() + kSep + r[1].toString() : r[0].toString();
                if (!groups.count(group)) order.push_back(group);
                groups[group].push_back(r);
            }
            // The target is emptied and rewritten within one transaction on `www`.
            db::Transaction tx(www);
            www.exec(dict ? QStringLiteral("DELETE FROM TEKIYOU") : QStringLiteral("DELETE FROM WKTBL1"));
            for (const QString& g : order) {
                int n = 0;
                for (const QVariantList& r : groups[g]) {
                    ++n;
                    if (dict)
                        www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, \"摘要名\", BMNFlg) VALUES (?,?,?,?,?)"),
                                 {textOrNull(r[0].toString()), textOrNull(r[1].toString()), n, r[2], r[3]});
                    else
                        www.exec(QStringLiteral("INSERT INTO WKTBL1 (code1, renNo, code2, F) VALUES (?,?,?,?)"),
                                 {textOrNull(r[0].toString()), n, textOrNull(r[1].toString()), r[2]});
                }
            }
            tx.commit();
            break;
        }
        case 5: {
            const QList<QVariantList> heads = www.rows(QStringLiteral("SELECT ID, Name FROM convert ORDER BY rowid"));
            const QString cols = QStringLiteral(
                "SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2, LflgS, RflgS, "
                "FlgT, FlgU, FlgV, FlgW, Lkamoku, Rkamoku, LHkamoku, RHkamoku, Bumonmei");
            const QList<QVariantList> lines = www.rows(QStringLiteral("SELECT %1 FROM convert2 ORDER BY rowid").arg(cols));
            // An old sub-account code is padded to three digits with zeros before lookup, so "5"
            // finds the link of (account, "005"); an empty code or no link gives NULL.
            auto sub = [&](const QString& oldAccount, const QString& oldSub) -> QVariant {
                if (oldSub.isEmpty()) return {};
                const auto it = links.hojo.find({oldAccount, oldSub.rightJustified(3, QLatin1Char('0'))});
                return it == links.hojo.end() ? QVariant() : textOrNull(it->second.second);
            };
            db::Transaction tx(www);
            www.exec(QStringLiteral("DELETE FROM DMemH"));
            // Template heads are copied unchanged.
            for (const QVariantList& h : heads) www.exec(QStringLiteral("INSERT INTO DMemH (ID, Name) VALUES (?,?)"), {h[0], h[1]});
            www.exec(QStringLiteral("DELETE FROM DMem"));
            for (QVariantList r : lines) {
                const QString l = r[3].toString(), rc = r[4].toString();
                // Sub-accounts are mapped before the account codes are replaced, because the
                // lookup needs the old account.
                r[5] = sub(l, r[5].toString());
                r[6] = sub(rc, r[6].toString());
                r[3] = textOrNull(links.account(l));
                r[4] = textOrNull(links.account(rc));
                // 22 placeholders for the 22 columns; the name columns Lkamoku to Bumonmei are
                // written as the file gives them.
                www.exec(QStringLiteral("INSERT INTO DMem (%1) VALUES (%2)").arg(cols, QStringLiteral("?,").repeated(21) + QStringLiteral("?")),
                         Params(r));
            }
            tx.commit();
            break;
        }
        case 6: {
            const QList<QVariantList>& staged = journal;
            // Tries the code as given first, then padded to three digits with zeros.
            auto sub = [&](const QString& account, const QString& code) -> QString {
                if (code.isEmpty()) return {};
                auto it = links.hojo.find({account, code});
                // Codes the file gives unpadded are looked up as the templates do.
                if (it == links.hojo.end()) it = links.hojo.find({account, code.rightJustified(3, QLatin1Char('0'))});
                return it == links.hojo.end() ? QString() : it->second.second;
            };
            QStringList noted;
            db::Transaction tx(aaa);
            // The journal is emptied and refilled within one transaction that is committed only
            // after every line was written.
            aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
            db::Statement ins(aaa, QStringLiteral(
                                       "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, "
                                       "Rkingaku, tekiyou1, tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (const QVariantList& r : staged) {
                const QString oldL = r[3].toString(), oldR = r[4].toString();
                const QString l = links.account(oldL), rc = links.account(oldR);
                // A sub-account is looked up only under a non-empty old account.
                const QString lh = oldL.isEmpty() ? QString() : sub(oldL, r[5].toString());
                const QString rh = oldR.isEmpty() ? QString() : sub(oldR, r[6].toString());
                QVariant dept;
                bool deptMissing = false;
                // The department travels in FlgT (r[13]) and takes its link's new code. It is
                // noted as missing when ConvBUMON has no row for it or its link is NULL; an empty
                // FlgT means no department and is not noted.
                if (!r[13].isNull()) {
                    const auto b = links.bumon.find(r[13].toInt());
                    if (b != links.bumon.end()) dept = b->second;
                    deptMissing = b == links.bumon.end() || b->second.isNull();
                }
                // The sides differ when exactly one amount is NULL or the two amounts differ as
                // currency.
                const bool unequal = r[7].isNull() != r[8].isNull() ||
                                     Currency::fromDouble(r[7].toDouble()) != Currency::fromDouble(r[8].toDouble());
                const QString where = QStringLiteral("伝票番号【%1】行【%2】").arg(r[0].toString(), r[1].toString());
                // A balanced line (equal amounts, or both NULL) that lost an account on either
                // side is dropped and reported, for example 1000 against 1000 with Rcode unlinked.
                // A line whose amounts differ is kept even with a NULL account.
                if (!unequal && (l.isEmpty() || rc.isEmpty())) {
                    noted << where;  // dropped
                    continue;
                }
                // A kept line is reported when an old account lost its link or its department is
                // missing.
                if ((!oldL.isEmpty() && l.isEmpty()) || (!oldR.isEmpty() && rc.isEmpty()) || deptMissing) noted << where;
                // The new department replaces FlgT; all other values go in as read.
                const QVariant values[17] = {r[0], r[1], r[2], textOrNull(l), textOrNull(rc), textOrNull(lh), textOrNull(rh),
                                             r[7], r[8], r[9], r[10], r[11], r[12], dept, r[14], r[15], r[16]};
                for (int c = 0; c < 17; ++c) ins.bind(c + 1, values[c]);
                ins.exec();
            }
            tx.commit();
            // Each dropped or incomplete line appears once, under the kMsgUnlinkedLines heading.
            if (!noted.isEmpty()) out.report = kMsgUnlinkedLines + QLatin1Char('\n') + noted.join(QLatin1Char('\n'));
            break;
        }
        }
    } catch (const db::DbError& e) {
        // A DbError in the second step ends the run with its message; the open transaction is not
        // committed and ran stays false.
        out.error = e.message();
        return out;
    }
    // ran marks that the whole option went through; the report may still list lines.
    out.ran = true;
    return out;
}

}  // namespace pel::migration
