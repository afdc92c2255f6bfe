#pragma once
// The read model of the departments of a data folder (`BUMON`): a department by its code, its
// name and the flags callers test, and the list in code order. Department 0 is the total row
// (stored as "合　計"); the screens that show it as "自動按分" say so themselves.
//
// It keeps nothing between calls: each answer is one prepared statement's read of the table as it
// is now, so a department added or renamed is seen at the next call.
#include <QList>
#include <QString>

#include <optional>

namespace pel::db {
class Database;
}

namespace pel::core {

// One BUMON row; flags with NULL as 0.
struct Department {
    int code = 0;
    QString name;  // Bumonmei as stored: blanks kept (callers trim as they show it), NULL as ""
    int F1 = 0;    // 1: an input department (else a total)
    int F4 = 0;    // level 1 … 4
    int F15 = 0;   // 1: chosen for the department transfer

    bool isInput() const { return F1 == 1; }
};

class DepartmentReader {
public:
    // The departments of the data folder `aaa` (or of a past year's folder).
    explicit DepartmentReader(db::Database& aaa) : db_(&aaa) {}

    // The department `code`; empty when there is none.
    std::optional<Department> department(int code) const;
    bool contains(int code) const { return department(code).has_value(); }
    // Bumonmei as stored; "" when there is no department.
    QString departmentName(int code) const;
    // F1 1; false when there is no department.
    bool isInput(int code) const;
    // Every department in code order (department 0 first).
    QList<Department> all() const;
    // The highest code, 0 without departments.
    int highestCode() const;

private:
    db::Database* db_;
};

}  // namespace pel::core
