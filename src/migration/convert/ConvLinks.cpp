/*
 * Edits the four link tables of the older-generation conversion held in the year's database `aaa`,
 * copying into each old item's link row the new item's code, name and flags from the new chart
 * (kamoku, kamoku2, hojokamoku, BUMON). The screen sets single links one at a time and then steps
 * to the next linkable row with nextLinkRow. The bulk operations (the re-check, fund lines linked
 * through account links, the name and tax-category copies, emptying) each run in one transaction.
 * loadLinkFiles fills the tables from the Conv folder's CSV files, staging the fund-line file in
 * `www` first so that a file without link columns leaves existing links alone. Only FlgA 0 and 10
 * count as linkable old levels.
 */
#include "migration/convert/ConvLinks.h"

#include "core/tools/TableCsv.h"
#include "migration/convert/OlderGeneration.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/TableDef.h"

#include <QDir>

namespace pel::migration {

using db::Params;

namespace {

// A null flag is not level 0: toInt() would read it as 0, so without the null test an old row
// without FlgA, or a missing row (an invalid QVariant), would pass as linkable.
bool levelZero(const QVariant& flgA)
{
    return !flgA.isNull() && (flgA.toInt() == 0 || flgA.toInt() == 10);
}

// Case-insensitive lookup of a plain file at the folder's top level; the first matching entry in
// QDir's listing wins, and an empty string means none, also when the folder does not exist.
QString fileIn(const QString& folder, const QString& name)
{
    for (const QString& e : QDir(folder).entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(e);
    return {};
}

}  // namespace

bool checkAccountLinks(db::Database& aaa)
{
    bool bad = false;
    db::Transaction tx(aaa);
    // Only rows with a non-empty Ncode are checked; a link row whose Ncode is NULL or '' is
    // neither counted nor rewritten.
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT code, Ncode FROM Convkamoku WHERE COALESCE(Ncode, '') <> ''"))) {
        const auto k = aaa.rows(QStringLiteral("SELECT \"科目名\", FlgA, FlgB, FlgC FROM kamoku WHERE code = ?"), {r[1]});
        if (k.isEmpty()) bad = true;
        // A vanished account gets four NULLs, so N科目名 and the N flags are cleared while Ncode
        // stays, which is what the screen's message directs the clerk to relink.
        const QVariantList v = k.isEmpty() ? QVariantList{QVariant(), QVariant(), QVariant(), QVariant()} : k.front();
        aaa.exec(QStringLiteral("UPDATE Convkamoku SET \"N科目名\" = ?, NFlgA = ?, NFlgB = ?, NFlgC = ? WHERE code = ?"),
                 {v[0], v[1], v[2], v[3], r[0]});
    }
    tx.commit();
    return bad;
}

QString linkAccount(db::Database& aaa, const QString& oldCode, const QString& newCode)
{
    const auto k = aaa.rows(QStringLiteral("SELECT \"科目名\", FlgA, FlgB, FlgC FROM kamoku WHERE code = ?"), {newCode});
    if (k.isEmpty()) return kMsgLevelZeroOnly;
    const QVariantList& n = k.front();
    // The new side also accepts level 7 here, unlike linkFundLine; a missing account or any other
    // level is refused before anything is written.
    if (!levelZero(n[1]) && n[1].toInt() != 7) return kMsgLevelZeroOnly;
    const QVariant old = aaa.scalar(QStringLiteral("SELECT FlgA FROM Convkamoku WHERE code = ?"), {oldCode});
    // An old code without a Convkamoku row reads as an invalid QVariant and is treated like a
    // wrong level: nothing is written and the result is empty, so the caller still moves on.
    if (!levelZero(old)) return {};
    aaa.exec(QStringLiteral("UPDATE Convkamoku SET Ncode = ?, \"N科目名\" = ?, NFlgA = ?, NFlgB = ?, NFlgC = ? WHERE code = ?"),
             {newCode, n[0], n[1], n[2], n[3], oldCode});
    return {};
}

QString linkFundLine(db::Database& aaa, int oldSNo, int newSNo)
{
    const auto k = aaa.rows(QStringLiteral("SELECT \"科目名\", FlgA, FlgB, FlgC FROM kamoku2 WHERE SNo = ?"), {newSNo});
    // Fund lines accept only new lines of level 0 or 10; a missing new line is refused the same
    // way.
    if (k.isEmpty() || !levelZero(k.front()[1])) return kMsgLevelZeroOnly;
    const QVariantList& n = k.front();
    const QVariant old = aaa.scalar(QStringLiteral("SELECT FlgA FROM Convkamoku2 WHERE SNo = ?"), {oldSNo});
    if (!levelZero(old)) return {};
    aaa.exec(QStringLiteral("UPDATE Convkamoku2 SET NSNo = ?, \"N科目名\" = ?, NFlgA = ?, NFlgB = ?, NFlgC = ? WHERE SNo = ?"),
             {newSNo, n[0], n[1], n[2], n[3], oldSNo});
    return {};
}

void linkSubAccount(db::Database& aaa, const QString& oldAccount, const QString& oldSub, const QString& newAccount,
                    const QString& newSub)
{
    // No level check here. A new pair absent from hojokamoku gives an invalid name, so the link is
    // stored with its codes and no name; an old pair without a link row makes the UPDATE touch
    // nothing.
    const QVariant name = aaa.scalar(QStringLiteral("SELECT \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"),
                                     {newAccount, newSub});
    aaa.exec(QStringLiteral("UPDATE Convhojokamoku SET Nkamoku_CD = ?, Nhojo_CD = ?, \"N補助科目名\" = ? "
                            "WHERE kamoku_CD = ? AND hojo_CD = ?"),
             {newAccount, newSub, name, oldAccount, oldSub});
}

void linkDepartment(db::Database& aaa, int oldCode, int newCode)
{
    // A new code absent from BUMON gives the link its code with an empty name; an old code without
    // a ConvBUMON row leaves the table unchanged.
    const QVariant name = aaa.scalar(QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = ?"), {newCode});
    aaa.exec(QStringLiteral("UPDATE ConvBUMON SET Ncode = ?, NBumonmei = ? WHERE code = ?"), {newCode, name, oldCode});
}

QVariant nextLinkRow(db::Database& aaa, bool fundLines, const QVariant& key)
{
    // Both branches skip rows whose old level is not 0 or 10. A NULL key compares as unknown in
    // SQL and finds nothing, and MIN over no rows also yields NULL, which the caller reads as the
    // end.
    return fundLines ? aaa.scalar(QStringLiteral("SELECT MIN(SNo) FROM Convkamoku2 WHERE SNo > ? AND FlgA IN (0, 10)"), {key})
                     : aaa.scalar(QStringLiteral("SELECT code FROM Convkamoku WHERE code > ? AND FlgA IN (0, 10) "
                                                 "ORDER BY code LIMIT 1"),
                                  {key});
}

int copyFundLinks(db::Database& aaa)
{
    int n = 0;
    db::Transaction tx(aaa);
    // Each old fund line is linked through its old account's link: old line SNo 12 with code 101,
    // where Convkamoku links 101 to 201 and FlgC is 1, takes the kamoku2 line of code 201 and FlgC
    // 1 with the lowest SNo.
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT SNo, code, FlgC FROM Convkamoku2 ORDER BY SNo"))) {
        const QVariant ncode = aaa.scalar(QStringLiteral("SELECT Ncode FROM Convkamoku WHERE code = ?"), {r[1]});
        // An old account without a link row or with an empty Ncode leaves its fund line as it is.
        if (ncode.toString().isEmpty()) continue;
        // `FlgC IS ?` also matches NULL to NULL, so an old line without a side finds a new line
        // without one; any existing link of the old line is overwritten.
        const auto line = aaa.rows(QStringLiteral("SELECT SNo, \"科目名\", FlgA, FlgB, FlgC FROM kamoku2 "
                                                  "WHERE code = ? AND FlgC IS ? ORDER BY SNo LIMIT 1"),
                                   {ncode, r[2]});
        if (line.isEmpty()) continue;
        const QVariantList& l = line.front();
        aaa.exec(QStringLiteral("UPDATE Convkamoku2 SET NSNo = ?, \"N科目名\" = ?, NFlgA = ?, NFlgB = ?, NFlgC = ? WHERE SNo = ?"),
                 {l[0], l[1], l[2], l[3], l[4], r[0]});
        // The count covers only fund lines actually relinked.
        ++n;
    }
    tx.commit();
    return n;
}

int copyNames(db::Database& aaa, int tab)
{
    int n = 0;
    db::Transaction tx(aaa);
    // Any tab other than 0 and 1 goes to the sub-account branch.
    if (tab == 0) {
        // Only links that have no new name and whose new item still exists are taken; both the
        // link row and the new chart receive the old name, so the new account itself is renamed.
        for (const QVariantList& r : aaa.rows(QStringLiteral(
                 "SELECT c.code, c.\"科目名\", c.Ncode FROM Convkamoku c JOIN kamoku k ON k.code = c.Ncode "
                 "WHERE COALESCE(c.\"N科目名\", '') = ''"))) {
            aaa.exec(QStringLiteral("UPDATE Convkamoku SET \"N科目名\" = ? WHERE code = ?"), {r[1], r[0]});
            aaa.exec(QStringLiteral("UPDATE kamoku SET \"科目名\" = ? WHERE code = ?"), {r[1], r[2]});
            ++n;
        }
    } else if (tab == 1) {
        for (const QVariantList& r : aaa.rows(QStringLiteral(
                 "SELECT c.SNo, c.\"科目名\", c.NSNo FROM Convkamoku2 c JOIN kamoku2 k ON k.SNo = c.NSNo "
                 "WHERE COALESCE(c.\"N科目名\", '') = ''"))) {
            aaa.exec(QStringLiteral("UPDATE Convkamoku2 SET \"N科目名\" = ? WHERE SNo = ?"), {r[1], r[0]});
            aaa.exec(QStringLiteral("UPDATE kamoku2 SET \"科目名\" = ? WHERE SNo = ?"), {r[1], r[2]});
            ++n;
        }
    } else {
        for (const QVariantList& r : aaa.rows(QStringLiteral(
                 "SELECT c.kamoku_CD, c.hojo_CD, c.\"補助科目名\", c.Nkamoku_CD, c.Nhojo_CD FROM Convhojokamoku c "
                 "JOIN hojokamoku h ON h.kamoku_CD = c.Nkamoku_CD AND h.hojo_CD = c.Nhojo_CD "
                 "WHERE COALESCE(c.\"N補助科目名\", '') = ''"))) {
            aaa.exec(QStringLiteral("UPDATE Convhojokamoku SET \"N補助科目名\" = ? WHERE kamoku_CD = ? AND hojo_CD = ?"),
                     {r[2], r[0], r[1]});
            aaa.exec(QStringLiteral("UPDATE hojokamoku SET \"補助科目名\" = ? WHERE kamoku_CD = ? AND hojo_CD = ?"),
                     {r[2], r[3], r[4]});
            ++n;
        }
    }
    tx.commit();
    return n;
}

int copyTaxCategories(db::Database& aaa)
{
    db::Transaction tx(aaa);
    // Several old accounts may link to one new account. The subquery then takes the FlgF of the
    // link with the highest old code: 101 and 105 both linked to 201 give 201 the FlgF of 105. The
    // result counts the kamoku rows updated.
    const int n = aaa.exec(QStringLiteral(
        "UPDATE kamoku SET FlgF = (SELECT c.FlgF FROM Convkamoku c WHERE c.Ncode = kamoku.code ORDER BY c.code DESC LIMIT 1) "
        "WHERE code IN (SELECT Ncode FROM Convkamoku WHERE COALESCE(Ncode, '') <> '')"));
    tx.commit();
    return n;
}

QString loadLinkFiles(db::Database& aaa, db::Database& www, const QString& convFolder, ui::Messages* shown)
{
    // A missing folder is refused before the transaction opens.
    if (!QDir(convFolder).exists()) return kMsgNoConvFolder;
    struct File {
        const char* name;
        const char* table;
        int keyMode;
    };
    // Files are read in this order inside one transaction on `aaa`; the third field is the key
    // mode handed unchanged to CsvToTable.
    const File files[] = {{"Convhojokamoku.csv", "Convhojokamoku", 2},
                          {"Convkamoku.csv", "Convkamoku", 1},
                          {"Convkamoku2.csv", "Convkamoku2", 1},
                          {"ConvBUMON.csv", "ConvBUMON", 1}};
    core::CsvReadOptions o;
    o.warn = false;
    // Any DbError skips the commit and returns its message, so none of the four tables is
    // committed changed.
    try {
        db::Transaction tx(aaa);
        for (const File& f : files) {
            const QString path = fileIn(convFolder, QString::fromLatin1(f.name));
            // A missing file is passed over and the others still load.
            if (path.isEmpty()) continue;
            const QString table = QString::fromLatin1(f.table);
            if (table != QLatin1String("Convkamoku2")) {
                const core::CsvReadResult r = core::CsvToTable(path, aaa, table, f.keyMode, o);
                if (shown) *shown += r.messages;
                continue;
            }
            // Its file puts the old account code sixth: read in the file's order, then merged by name.
            const QString staging = QStringLiteral("ConvLink2");
            // The staging table lives in `www`, outside the transaction on `aaa`, and is dropped
            // and rebuilt on every load.
            www.dropTable(staging);
            db::TableDef def;
            def.name = staging;
            def.fields = {db::Int(QStringLiteral("SNo")), db::VarChar(QStringLiteral("科目名"), 40), db::Int(QStringLiteral("FlgA")),
                          db::Int(QStringLiteral("FlgB")), db::Int(QStringLiteral("FlgC")), db::VarChar(QStringLiteral("code"), 5),
                          db::Int(QStringLiteral("NSNo")), db::VarChar(QStringLiteral("N科目名"), 40),
                          db::Int(QStringLiteral("NFlgA")), db::Int(QStringLiteral("NFlgB")), db::Int(QStringLiteral("NFlgC"))};
            def.key = {QStringLiteral("SNo")};
            www.createTable(def);
            // A file of the old columns (up to code) is whole: the link columns are its optional tail.
            core::CsvReadOptions old = o;
            // The five link columns after code may be absent from a line.
            old.optionalTrailing = 5;
            const core::CsvReadResult r = core::CsvToTable(path, www, staging, 0, old);
            if (shown) *shown += r.messages;
            const QStringList cols = {"SNo", "科目名", "FlgA", "FlgB", "FlgC", "code", "NSNo", "N科目名", "NFlgA", "NFlgB", "NFlgC"};
            QStringList quoted;
            for (const QString& c : cols) quoted << db::Database::quoteIdent(c);
            // Columns the file lacks stay as they were (a file of the old columns keeps the links).
            const int given = www.scalar(QStringLiteral("SELECT MAX(%1) FROM %2")
                                             .arg(QStringLiteral("(NSNo IS NOT NULL) + (\"N科目名\" IS NOT NULL)"), staging))
                                  .toInt();
            for (const QVariantList& r : www.rows(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), staging))) {
                // With no link column given, only the first six columns are used: a six-column
                // file updates 科目名, FlgA, FlgB, FlgC and code by SNo and keeps NSNo and the rest
                // of the link.
                const int upto = given > 0 ? int(cols.size()) : 6;
                QStringList sets;
                Params p;
                for (int i = 1; i < upto; ++i) {
                    sets << quoted[i] + QStringLiteral(" = ?");
                    p.add(r[i]);
                }
                p.add(r[0]);
                // An SNo not yet in Convkamoku2 (no row updated) is inserted with the same
                // columns.
                if (aaa.exec(QStringLiteral("UPDATE Convkamoku2 SET %1 WHERE SNo = ?").arg(sets.join(QStringLiteral(", "))), p) == 0) {
                    Params ins;
                    for (int i = 0; i < upto; ++i) ins.add(r[i]);
                    QStringList names = quoted.mid(0, upto);
                    aaa.exec(QStringLiteral("INSERT INTO Convkamoku2 (%1) VALUES (%2)")
                                 .arg(names.join(QStringLiteral(", ")), QStringLiteral("?,").repeated(upto - 1) + QStringLiteral("?")),
                             ins);
                }
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

void deleteLinks(db::Database& aaa)
{
    // All four tables are emptied within one transaction.
    db::Transaction tx(aaa);
    for (const char* t : {"Convhojokamoku", "Convkamoku", "Convkamoku2", "ConvBUMON"})
        aaa.exec(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteIdent(QString::fromLatin1(t))));
    tx.commit();
}

}  // namespace pel::migration
