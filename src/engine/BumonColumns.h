#pragma once
// The department-column map of the departmental breakdown: which amount column of the breakdown
// tables belongs to which member department of the chosen total, with the captions and levels the
// breakdown screens show.
//
// The departments are those of " Select * From bumon Where F11=1 Order By code ": the chosen
// total first (no column of its own), then its members. Column k (0 … N−2) belongs to the member
// at list position k+1; then come 部門0 (total of the input departments, N−1), naitori (internal
// transactions, N) and kei (N+1). Column k is the table field at position 8 + k.
#include "core/deptsel/BumonHierarchy.h"

#include <QStringList>

#include <array>
#include <vector>

namespace pel::db {
class Database;
}
namespace pel::core {
struct SharedState;
}

namespace pel::engine {

// Department codes the map holds (0 … 99) and listed departments it takes at most.
inline constexpr int kBumonCodes = 100;
inline constexpr int kMaxListedDepartments = 99;

QString tooManyDepartmentsMessage();

class BumonColumnMap {
public:
    BumonColumnMap() = default;
    // The listed departments in code order (the chosen total first). Raises EngineError
    // (tooManyDepartmentsMessage) when there are more than 99 or a code lies outside 0 … 99.
    explicit BumonColumnMap(std::vector<pel::core::deptsel::BumonRow> listed);

    // N: the number of listed departments (at least 1, so that 部門0, naitori and kei exist).
    int count() const { return count_; }
    int amountColumns() const { return count_ + 2; }
    int totalColumn() const { return count_ - 1; }     // 部門0
    int internalColumn() const { return count_; }      // naitori
    int netColumn() const { return count_ + 1; }       // kei
    // The column of a department, -1 for the chosen total and every department not listed.
    int column(int code) const;
    // The member department of a department column (0 … N−2).
    const pel::core::deptsel::BumonRow& department(int column) const { return listed_[std::size_t(column + 1)]; }
    bool isInput(int column) const { return column >= 0 && column < count_ - 1 && department(column).isInput(); }
    // The amount fields in column order: "部門<code>" …, 部門0, naitori, kei.
    QStringList fieldNames() const;
    QString caption(int column) const;
    int level(int column) const;

private:
    std::vector<pel::core::deptsel::BumonRow> listed_;
    std::array<int, kBumonCodes> index_{};
    int count_ = 1;
};

// The map of the aggregation last chosen in the data folder's BUMON.
BumonColumnMap loadBumonColumns(pel::db::Database& aaa);

// BumonColCount, BumonColName and BumonColLevel of the shared state, for the breakdown screens.
void publishBumonColumns(const BumonColumnMap& map, pel::core::SharedState& state);

}  // namespace pel::engine
