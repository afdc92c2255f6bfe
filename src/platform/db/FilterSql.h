#pragma once
// Translation of the engine's filter texts ("FlgB=2 and kubun=1", "[残高合計]<>0",
// "\"予算\"<>0", "科目名 Like '%建物%'", "code is Null", "True") into a SQL condition with bound
// values. Field names are checked against the dataset's fields and quoted; literals are bound,
// never spliced, so a filter text can never change what the statement does.
#include "platform/db/TableDef.h"

#include <QString>
#include <QVariantList>

namespace pel::db {

struct SqlCondition {
    QString sql;          // condition text with "?" placeholders; empty when the filter is empty
    QVariantList params;  // values for the placeholders, in order
};

// Raises DbError(Kind::BadFilter) for text it cannot read or a field the list does not hold.
// With a namedPrefix the placeholders are named (":<prefix>0", ":<prefix>1" ...) instead of "?", for
// statements that already use named parameters.
SqlCondition translateFilter(const QString& filter, const QList<FieldDef>& fields, const QString& namedPrefix = {});

}  // namespace pel::db
