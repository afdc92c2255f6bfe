#include "engine/Calc5.h"
#include "core/dm/Installed.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <stdexcept>

namespace pel::engine {

namespace {
pel::core::Installed<TCalc5> g_calc5;
}

TCalc5::TCalc5(pel::core::TDM& dm) : dm_(dm) {}
TCalc5::~TCalc5() = default;

void TCalc5::WKDataCopy()
{
    copyDepartmentCopies(dm_.AAA(), dm_.WWW());
}

void TCalc5::Goukei()
{
    sumDepartmentCopies(dm_.WWW());
}

pel::db::Dataset& TCalc5::dataset(std::unique_ptr<pel::db::Dataset>& ds, const QString& table, const QString& order)
{
    if (!ds) {
        ds = std::make_unique<pel::db::Dataset>(dm_.WWW());
        ds->setTableName(table);
        ds->setIndexFieldNames(order);
    }
    return *ds;
}

pel::db::Dataset& TCalc5::WMkamokuTB()
{
    return dataset(mkamoku_, QStringLiteral("Mkamoku"), QStringLiteral("B_ID;code"));
}

pel::db::Dataset& TCalc5::WMkamoku2TB()
{
    return dataset(mkamoku2_, QStringLiteral("Mkamoku2"), QStringLiteral("B_ID;SNo"));
}

pel::db::Dataset& TCalc5::WMhojokamokuTB()
{
    return dataset(mhojokamoku_, QStringLiteral("Mhojokamoku"), QStringLiteral("B_ID;kamoku_CD;hojo_CD"));
}

TCalc5& Calc5()
{
    return g_calc5.get("no totals helper installed");
}

bool hasCalc5()
{
    return g_calc5.current != nullptr;
}

TCalc5* installCalc5(TCalc5* calc)
{
    return g_calc5.install(calc);
}

}  // namespace pel::engine
