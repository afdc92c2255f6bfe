// Maintenance::backupTo writes the copy under a name of its own and gives it the target's name only
// when it is whole, so that a copy cut short never stands where a database is expected.
#include "Fixtures.h"

#include "platform/db/FilterSql.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace pel::db;

namespace {

using peltest::bytesOf;

}  // namespace

TEST(BackupTo, TheCopyTakesTheTargetNameOnlyWhenWhole) {
    peltest::TempDir tmp;
    Database src;
    src.open(tmp.sub("src", true));
    src.createTable(peltest::kamokuDef());
    {
        Transaction tr(src);
        for (int i = 0; i < 500; ++i) src.exec("INSERT INTO kamoku(code, \"科目名\") VALUES(?, '現金')", {QString::number(i)});
        tr.commit();
    }
    const QString target = tmp.sub("copy", true);
    {
        Database old;
        old.open(target);
        old.exec("CREATE TABLE keep(a INTEGER)");
    }
    const QByteArray before = bytesOf(target + "/tables.db");

    // The copy cannot be written: the copy made before stays as it was.
    ASSERT_TRUE(QDir(target).mkpath("tables.db.part/blocked"));
    EXPECT_THROW(src.maintenance().backupTo(target), DbError);
    EXPECT_EQ(bytesOf(target + "/tables.db"), before);
    ASSERT_TRUE(QDir(target + "/tables.db.part").removeRecursively());

    // A journal of the file being replaced is not played back into the copy.
    {
        QFile j(target + "/tables.db-journal");
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(QByteArray(4096, '\x11'));
    }
    src.maintenance().backupTo(target);
    EXPECT_EQ(QDir(target).entryList({"tables.db*"}, QDir::Files), QStringList({"tables.db"}));
    Database copy;
    copy.open(target);
    EXPECT_EQ(copy.scalar("SELECT count(*) FROM kamoku").toInt(), 500);
    EXPECT_FALSE(copy.tableExists("keep"));
    EXPECT_TRUE(copy.maintenance().integrityCheck().isEmpty());
}

// A filter nested thousands deep is refused with a clear error instead of exhausting the stack;
// ordinary nesting still reads.
TEST(Filter, NestingDeeperThanAnyConditionIsRefused) {
    const QList<FieldDef> fields = peltest::kamokuDef().fields;
    struct Row {
        const char* name;
        QString filter;
        bool refused;
    };
    const Row rows[] = {
        {"parentheses", QString(3000, '(') + "code='1'" + QString(3000, ')'), true},
        {"NOT", QString("NOT ").repeated(3000) + "code='1'", true},
        {"signs", "FlgA = " + QString("- ").repeated(3000) + "1", true},
        {"sixty parentheses", QString(60, '(') + "code='1'" + QString(60, ')'), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.refused) {
            EXPECT_NO_THROW(translateFilter(r.filter, fields));
            continue;
        }
        try {
            translateFilter(r.filter, fields);
            ADD_FAILURE() << "read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::BadFilter);
            EXPECT_TRUE(e.message().contains(QStringLiteral("入れ子が 64 段を超えています"))) << e.message().toStdString();
            EXPECT_LT(e.message().size(), 200);
        }
    }
}
