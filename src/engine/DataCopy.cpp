#include "engine/Calc5.h"

#include "platform/db/Database.h"

#include <QFileInfo>

namespace pel::engine {

using pel::db::Database;
using pel::db::Transaction;

namespace {

const char* const kAlias = "pel_data";

// Attached for the copy; detached however it ends.
class AttachedData {
public:
    AttachedData(Database& www, const QString& folder) : www_(www)
    {
        www_.attach(folder, QString::fromLatin1(kAlias), true);
    }
    ~AttachedData()
    {
        try {
            www_.detach(QString::fromLatin1(kAlias));
        } catch (...) {
        }
    }
    AttachedData(const AttachedData&) = delete;
    AttachedData& operator=(const AttachedData&) = delete;

private:
    Database& www_;
};

}  // namespace

void copyDepartmentCopies(Database& aaa, Database& www)
{
    const QStringList tables{"Mkamoku", "Mkamoku2", "BUMON", "Mhojokamoku"};
    // The columns both folders have, by name: the stored values go across unchanged.
    QList<QStringList> columns;
    for (const QString& t : tables) {
        QStringList cols;
        for (const auto& f : www.fields(t))
            if (aaa.hasField(t, f.name)) cols << Database::quoteIdent(f.name);
        columns << cols;
    }
    AttachedData attached(www, QFileInfo(aaa.filePath()).absolutePath());
    Transaction tx(www);
    for (int i = 0; i < tables.size(); ++i) {
        const QString t = Database::quoteIdent(tables[i]);
        const QString cols = columns[i].join(QStringLiteral(", "));
        www.exec(QStringLiteral("DELETE FROM main.%1").arg(t));
        www.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1")
                     .arg(t, cols, Database::quoteIdent(QString::fromLatin1(kAlias))));
    }
    tx.commit();
    for (const QString& t : tables) www.tableChanged(t);
}

}  // namespace pel::engine
