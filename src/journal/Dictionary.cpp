/*
 * Keeps and lists the TEKIYOU rows of a debit/credit account pair. The list and search functions
 * select the same five columns, read by rowsOf, in RenNo order. The functions that add, choose or
 * delete a row each work in one transaction, and those that move a row end with renumberRows over
 * the pair. A chosen or inserted row is first given RenNo 0, and the renumbering then makes it
 * number 1 while the other rows shift down after it.
 */
#include "journal/Dictionary.h"

#include "journal/Renumber.h"
#include "platform/db/Database.h"

namespace pel::journal {

using db::Database;
using db::Transaction;

namespace {

const QString kTable = QStringLiteral("TEKIYOU");
const QString kField = QStringLiteral("RenNo");
// The two placeholders are always bound code1 then code2.
const QString kPair = QStringLiteral("code1 = ? AND code2 = ?");

// Only a pair with both codes empty is refused; one code alone is enough.
bool hasCodes(const QString& code1, const QString& code2)
{
    return !code1.isEmpty() || !code2.isEmpty();
}

const ui::Outcome kNoCodes = ui::Outcome::refused(kMsgPressEnter);

std::vector<TekiyouRow> rowsOf(db::Query q)
{
    std::vector<TekiyouRow> out;
    while (q.next()) {
        // The columns follow the SELECT lists below: code1, code2, RenNo, the description, then
        // BMNFlg, which stays nullopt when NULL.
        TekiyouRow r{q.toString(0), q.toString(1), int(q.toInt(2)), q.toString(3), std::nullopt};
        if (!q.isNull(4)) r.BMNFlg = int(q.toInt(4));
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Each backslash, "%" and "_" is prefixed with a backslash, and the result is wrapped in "%". For
// example, "10%_off" becomes "%10\%\_off%".
QString likeContains(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString dictionaryText(const QString& description)
{
    // The character is the full-width slash. Cutting at slash + 1 keeps the slash itself, so "A／B"
    // gives "A／".
    const int slash = description.indexOf(QChar(0xFF0F));  // ／
    return slash < 0 ? description : description.left(slash + 1);
}

bool descriptionsPerDepartment(Database& hm)
{
    // Only the value 1 selects per-department lists. A NULL value or an empty HeadM reads as 0,
    // which gives false.
    return hm.scalar(QStringLiteral("SELECT PM15 FROM HeadM LIMIT 1")).toInt() == 1;
}

std::vector<TekiyouRow> dictionaryList(Database& www, const QString& code1, const QString& code2,
                                       std::optional<int> department)
{
    const QString cols = QStringLiteral("SELECT code1, code2, RenNo, \"摘要名\", BMNFlg FROM TEKIYOU WHERE ");
    // With a department, its placeholder comes after the pair's two.
    if (department)
        return rowsOf(www.query(cols + kPair + QStringLiteral(" AND BMNFlg = ? ORDER BY RenNo"),
                                {code1, code2, *department}));
    return rowsOf(www.query(cols + kPair + QStringLiteral(" ORDER BY RenNo"), {code1, code2}));
}

ui::Outcome chooseDescription(Database& www, const QString& code1, const QString& code2, std::optional<int> renNo,
                       const QString& typed, int department)
{
    if (!hasCodes(code1, code2)) return kNoCodes;
    Transaction tx(www);
    int changed = 0;
    // The chosen row goes to RenNo 0 so that the renumbering puts it first. COALESCE keeps a
    // department the row already has and fills in the current one only when it had none.
    if (renNo)
        changed = www.exec(QStringLiteral("UPDATE TEKIYOU SET RenNo = 0, \"摘要名\" = ?, "
                                          "BMNFlg = COALESCE(BMNFlg, ?) WHERE ") + kPair +
                               QStringLiteral(" AND RenNo = ?"),
                           {dictionaryText(typed), department, code1, code2, *renNo});
    // No row was updated, either because no number was given or because the numbered row is gone,
    // so a new row is inserted at 0 in its place.
    if (changed == 0)
        www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, \"摘要名\", BMNFlg) VALUES (?, ?, 0, ?, ?)"),
                 {code1, code2, dictionaryText(typed), department});
    renumberRows(www, kTable, kField, kPair, {code1, code2});
    tx.commit();
    return {};
}

ui::Outcome insertDescription(Database& www, const QString& code1, const QString& code2, int department)
{
    // Inserting is choosing with no row and empty text: the pair gets a new empty row of the
    // department at the top.
    return chooseDescription(www, code1, code2, std::nullopt, QString(), department);
}

void deleteDescription(Database& www, const QString& code1, const QString& code2, int renNo)
{
    Transaction tx(www);
    // Deleting leaves a gap in the numbers, which the renumbering in the same transaction closes.
    www.exec(QStringLiteral("DELETE FROM TEKIYOU WHERE ") + kPair + QStringLiteral(" AND RenNo = ?"),
             {code1, code2, renNo});
    renumberRows(www, kTable, kField, kPair, {code1, code2});
    tx.commit();
}

std::vector<TekiyouRow> searchDescriptions(Database& www, const QString& code1, const QString& code2,
                                           const QString& text, std::optional<int> department)
{
    const QString cols = QStringLiteral("SELECT code1, code2, RenNo, \"摘要名\", BMNFlg FROM TEKIYOU WHERE ");
    const QString like = QStringLiteral(" AND \"摘要名\" LIKE ? ESCAPE '\\' ORDER BY RenNo");
    if (department)
        return rowsOf(www.query(cols + QStringLiteral("BMNFlg = ? AND ") + kPair + like,
                                {*department, code1, code2, likeContains(text)}));
    return rowsOf(www.query(cols + kPair + like, {code1, code2, likeContains(text)}));
}

ui::Outcome writeBackSearchRow(Database& www, const TekiyouRow& row, int department)
{
    if (!hasCodes(row.code1, row.code2)) return kNoCodes;
    Transaction tx(www);
    // Only the text changes. RenNo and BMNFlg stay as they are and the pair is not renumbered.
    const int changed =
        www.exec(QStringLiteral("UPDATE TEKIYOU SET \"摘要名\" = ? WHERE ") + kPair + QStringLiteral(" AND RenNo = ?"),
                 {dictionaryText(row.text), row.code1, row.code2, row.RenNo});
    // When no row has this key, the row is inserted under its own RenNo with the current
    // department.
    if (changed == 0)
        www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, \"摘要名\", BMNFlg) VALUES (?, ?, ?, ?, ?)"),
                 {row.code1, row.code2, row.RenNo, dictionaryText(row.text), department});
    tx.commit();
    return {};
}

}  // namespace pel::journal
