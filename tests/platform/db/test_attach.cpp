#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pel::db;

namespace {

QString refusal(const std::function<void()>& write) {
    try {
        write();
    } catch (const DbError& e) {
        return e.kind() == DbError::Kind::ReadOnly ? e.message() : "wrong kind: " + e.message();
    }
    return QStringLiteral("(allowed)");
}

QList<QVariantList> journalRows(Database& db, const QString& prefix = {}) {
    return db.rows("SELECT SNo, Sub_No, FlgX FROM " + prefix + "denpyou1 ORDER BY SNo, Sub_No");
}

// A data folder locked by another user and a past year opened for viewing, both attached to the
// work folder: a write through the attachment meets the same refusal as a direct write.
TEST(AttachTest, WritesThroughTheWorkFolderObeyTheOtherFoldersGuards) {
    peltest::TempDir tmp;
    Database data, past, work;
    for (Database* db : {&data, &past}) {
        db->open(tmp.sub(db == &data ? "data" : "past"));
        db->createTable(peltest::journalDef());
        db->exec("INSERT INTO denpyou1 (SNo, Sub_No, FlgX) VALUES (1, 1, 0), (2, 1, 0)");
    }
    work.open(tmp.sub("work"));
    work.createTable(peltest::journalDef("wk"));
    work.attach(data, "AAA");
    work.attach(past, "BBB");
    // Prepared while writes were still allowed.
    Statement early(work, "DELETE FROM AAA.denpyou1 WHERE SNo = 2");

    Dataset onData(data);
    onData.setTableName("denpyou1");
    onData.open();
    ASSERT_EQ(onData.recordCount(), 2);

    data.setWriteGuard([](const QString& t) { return t.compare("denpyou1", Qt::CaseInsensitive) != 0; },
                       QStringLiteral("他のユーザーが使用中です（%1）"));
    past.setReadOnly(true);
    const QList<QVariantList> before = journalRows(data);

    struct Folder {
        const char* alias;
        Database* db;
    };
    const QStringList writes = {"INSERT INTO %1denpyou1 (SNo, Sub_No) VALUES (9, 1)",
                                "UPDATE %1denpyou1 SET FlgX = 5", "DELETE FROM %1denpyou1",
                                "DROP TABLE %1denpyou1", "INSERT INTO %1denpyou1 SELECT * FROM main.wk"};
    for (const Folder& f : {Folder{"AAA", &data}, Folder{"BBB", &past}}) {
        for (const QString& w : writes) {
            const QString direct = refusal([&] { f.db->exec(w.arg(QString())); });
            ASSERT_NE(direct, "(allowed)") << w.toStdString();
            EXPECT_EQ(refusal([&] { work.exec(w.arg(QString(f.alias) + ".")); }), direct)
                << f.alias << ": " << w.toStdString();
        }
        EXPECT_EQ(journalRows(*f.db), before) << f.alias;
    }
    EXPECT_EQ(refusal([&] { early.exec(); }), "他のユーザーが使用中です（denpyou1）");
    // Reading through the attachment and writing the work folder's own tables go on.
    EXPECT_EQ(work.exec("INSERT INTO wk SELECT * FROM AAA.denpyou1"), 2);

    // Once the lock is gone the write goes through, and the data folder's dataset shows it.
    data.setWriteGuard({});
    onData.first();
    EXPECT_EQ(early.exec(), 1);
    work.exec("UPDATE AAA.denpyou1 SET FlgX = 7 WHERE SNo = 1");
    onData.first();
    EXPECT_EQ(onData.recordCount(), 1);
    EXPECT_EQ(onData.field("FlgX").asInteger(), 7);
    {
        // The data folder's own connection sees what the file holds: the row once committed.
        Transaction tr(work);
        work.exec("INSERT INTO AAA.denpyou1 (SNo, Sub_No) VALUES (3, 1)");
        onData.first();
        EXPECT_EQ(onData.recordCount(), 1);
        tr.commit();
    }
    onData.last();
    EXPECT_EQ(onData.recordCount(), 2);
    EXPECT_EQ(onData.field("SNo").asInteger(), 3);

    // A folder closed behind the attachment takes no more writes through it.
    past.close();
    EXPECT_EQ(refusal([&] { work.exec("DELETE FROM BBB.denpyou1"); }),
              "データベースが開かれていません。(denpyou1)");
    work.detach("AAA");
    EXPECT_THROW(work.exec("DELETE FROM AAA.denpyou1"), DbError);
}

}  // namespace
