#include "books/common/BooksYear.h"

#include "core/dm/SharedState.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

namespace bookstest {

QString booksFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + name; }

void BooksYear::SetUp()
{
    EngineYear::SetUp();
    for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
        enginetest::loadTable(aaa(), QString::fromLatin1(t), booksFile(QString::fromLatin1(t) + QStringLiteral(".csv")));
}

void BooksYear::run(int department, int seiriMode, int mikessai, QDate S, QDate E)
{
    select(department);
    st().SeiriMode = seiriMode;
    st().MikessaiFlg = mikessai;
    const QDate K(2024, 4, 1);
    calc().makeDenpyou();
    calc().CreateTable(false);
    calc().Calc1(K, S, E, false);
    calc().Calc2(false);
    calc().CalcC();
    www().exec(QStringLiteral("UPDATE head SET \"自期日\" = ?, \"至期日\" = ?"),
               {S.toString(Qt::ISODate), E.toString(Qt::ISODate)});
}

void BooksYear::programTables()
{
    auto& hm = (*dm)->HM();
    if (!hm.isOpen()) hm.open(tmp.sub(QStringLiteral("prog"), true));
    for (const char* t : {"HeadM", "Regist"})
        if (!hm.tableExists(QString::fromLatin1(t)))
            hm.createTable(pel::schema::table(pel::schema::Folder::Program, QString::fromLatin1(t)));
    if (hm.rowCount(QStringLiteral("HeadM")) == 0) hm.exec(QStringLiteral("INSERT INTO HeadM (PM15) VALUES (0)"));
}

}  // namespace bookstest
