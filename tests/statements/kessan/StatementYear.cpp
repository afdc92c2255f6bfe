/*
 * Gives each test a fresh work database. SetUp roots a scoped data manager in a temporary folder
 * and points the data path at its 2024 subfolder. It then creates the chart, fund, sub-account and
 * head tables and writes one head row for the 2024-04-01 to 2025-03-31 period. Finally it selects
 * department 2. add and codes write and read those tables through the same work connection.
 */
#include "StatementYear.h"

#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"

#include <QDir>

namespace stmttest {

void StatementYear::SetUp()
{
    dm_ = std::make_unique<pel::core::ScopedDM>(tmp.path());
    auto& st = dm().state();
    QDir(tmp.path()).mkpath(QStringLiteral("2024"));
    // The trailing slash lets file names be appended directly, as the notes tests expect of
    // DataPathName.
    st.DataPathName = tmp.path() + QStringLiteral("/2024/");
    st.WorkPath.clear();
    dm().DataPath();
    pel::schema::MkheadM(dm().HM());
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "head"})
        www().createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
    www().exec(QStringLiteral("INSERT INTO head (\"法人名\", \"施設名\", \"自期日\", \"至期日\") "
                              "VALUES ('テスト学園', '本部', '2024-04-01', '2025-03-31')"));
    st.CurBumonCode = QStringLiteral("2");
    st.CurBumonMei = QStringLiteral("高等学校");
}

void StatementYear::add(const QString& table, const Row& r)
{
    // Only kamoku2 has SNo. For it, %2 and %3 add the column and a fifteenth placeholder; for any
    // other table both are empty, and fourteen columns meet fourteen values.
    const bool funds = table == QStringLiteral("kamoku2");
    QString sql = QStringLiteral("INSERT INTO %1 (code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgG, FlgH, \"予算\", "
                                 "\"当初予算\", \"前残高\", \"残高合計\", \"期首繰越\", \"差異\"%2) VALUES "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?,?,?%3)")
                      .arg(table, funds ? QStringLiteral(", SNo") : QString(), funds ? QStringLiteral(",?") : QString());
    // Values are bound by position, so this order must match the column list above.
    QVariantList v{r.code, r.name, r.FlgA, r.FlgB, r.FlgC, r.FlgE, r.FlgG, r.FlgH,
                   r.budget, r.initialBudget, r.prior, r.total, r.opening, r.diff};
    if (funds) v << r.SNo;
    www().exec(sql, pel::db::Params(v));
}

QStringList StatementYear::codes(const QString& sql)
{
    QStringList out;
    for (const QVariantList& r : www().rows(sql)) out << r.value(0).toString();
    return out;
}

}  // namespace stmttest
