#pragma once
// A data folder and a work folder with the program's tables, and a department list to select
// from.
#include "common/TempDir.h"
#include "core/dm/SharedState.h"
#include "platform/db/Database.h"

#include <QVariant>

#include <optional>

namespace depttest {

struct Dept {
    int code;
    QString name;
    std::optional<int> F1;   // 1 input
    int F4;                  // level
    std::optional<int> F12;  // 集計対象
};

class Folders {
public:
    Folders();
    void addBumon(const QList<Dept>& depts);
    // Every BUMON row as text, to compare before and after.
    QStringList bumonDump();
    QVariant bumon(int code, const QString& field);
    QVariant workHead(const QString& field);

    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::db::Database www;
    pel::core::SharedState st;
};

// 0 the corporation, 10 a total of level 1 holding the totals 20 and 30 of level 2 and their
// input departments of level 3, 40 an input department of level 1, 50 a total of level 1 whose
// only department 51 is not included in totals.
QList<Dept> sampleTree();

}  // namespace depttest
