#include "engine/Calc5.h"

#include "core/deptsel/BumonHierarchy.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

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
    // A total chosen by this program has its marks built for this program's runs (and on a year
    // that may not be written its choices held), nothing of them stored: the work copy takes
    // them in place of the stored ones.
    if (pel::core::deptsel::holdsRunMarks(aaa)) {
        pel::db::Statement marks(www, QStringLiteral("UPDATE main.BUMON SET F5=?, F6=?, F7=?, F8=?, F9=?, F10=?, F11=?, "
                                                     "S1=?, S2=?, S3=?, S4=?, S5=?, F3=?, F12=? WHERE code=?"));
        const auto number = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
        const auto text = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); };
        for (const pel::core::deptsel::BumonRow& r : pel::core::deptsel::loadBumon(aaa)) {
            marks.clearBindings();
            marks.bindAll(pel::db::Params{number(r.F5), number(r.F6), number(r.F7), number(r.F8), number(r.F9),
                                          number(r.F10), number(r.F11), text(r.S1), text(r.S2), text(r.S3),
                                          text(r.S4), text(r.S5), number(r.F3), number(r.F12), r.code});
            marks.exec();
        }
    }
    tx.commit();
    for (const QString& t : tables) www.tableChanged(t);
}

}  // namespace pel::engine
