/*
 * Builds the department-column map from the BUMON rows whose F11 is 1 and copies its captions and
 * levels into the shared state for the screens; the map stores each code's list position, so a
 * column lookup is one array read.
 */
#include "engine/BumonColumns.h"

#include "core/dm/SharedState.h"
#include "engine/EngineError.h"
#include "platform/db/Database.h"

#include <algorithm>

namespace pel::engine {

QString tooManyDepartmentsMessage()
{
    return QStringLiteral("集計する部門が99を超えますので、内訳表を作成できません。");
}

BumonColumnMap::BumonColumnMap(std::vector<pel::core::deptsel::BumonRow> listed) : listed_(std::move(listed))
{
    // Both checks throw before the index is filled, so a rejected list leaves no partial map.
    if (int(listed_.size()) > kMaxListedDepartments) throw EngineError(tooManyDepartmentsMessage());
    for (const auto& r : listed_)
        if (r.code < 0 || r.code >= kBumonCodes) throw EngineError(tooManyDepartmentsMessage());
    // An empty list still gives N 1, so 部門0, naitori and kei are columns 0, 1 and 2.
    count_ = std::max(1, int(listed_.size()));
    // Codes never listed keep position 0, as the chosen total has, so column() returns -1 for
    // both; with a duplicated code the later position wins.
    for (std::size_t i = 0; i < listed_.size(); ++i) index_[std::size_t(listed_[i].code)] = int(i);
}

int BumonColumnMap::column(int code) const
{
    if (code < 0 || code >= kBumonCodes) return -1;
    // Example: listed codes 10, 11, 12 give code 11 position 1, so column 0; code 10 gives -1.
    return index_[std::size_t(code)] - 1;
}

QStringList BumonColumnMap::fieldNames() const
{
    QStringList names;
    for (int k = 0; k < count_ - 1; ++k) names << QStringLiteral("部門%1").arg(department(k).code);
    names << QStringLiteral("部門0") << QStringLiteral("naitori") << QStringLiteral("kei");
    return names;
}

QString BumonColumnMap::caption(int column) const
{
    if (column >= 0 && column < count_ - 1) return department(column).Bumonmei;
    if (column == totalColumn()) return QStringLiteral("合計");
    if (column == internalColumn()) return QStringLiteral("内部取引消去");
    if (column == netColumn()) return QStringLiteral("計");
    return {};
}

int BumonColumnMap::level(int column) const
{
    return column >= 0 && column < count_ - 1 ? department(column).level() : 0;
}

BumonColumnMap loadBumonColumns(pel::db::Database& aaa)
{
    std::vector<pel::core::deptsel::BumonRow> listed;
    for (auto& r : pel::core::deptsel::loadBumon(aaa))
        if (r.F11.value_or(0) == 1) listed.push_back(std::move(r));
    return BumonColumnMap(std::move(listed));
}

void publishBumonColumns(const BumonColumnMap& map, pel::core::SharedState& state)
{
    state.BumonColName.fill(QString());
    state.BumonColLevel.fill(0);
    state.BumonColCount = map.count();
    // Only as many entries as the state's arrays hold are filled; the rest stay emptied from
    // above.
    for (int k = 0; k < map.amountColumns() && k < int(state.BumonColName.size()); ++k) {
        state.BumonColName[std::size_t(k)] = map.caption(k);
        state.BumonColLevel[std::size_t(k)] = map.level(k);
    }
}

}  // namespace pel::engine
