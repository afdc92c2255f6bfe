/*
 * Builds the anbunwari layout from the data-folder catalogue entry, then appends one integer ratio
 * column per department.
 */
#include "core/schema/RatioTable.h"

#include "core/schema/Catalogue.h"

namespace pel::schema {

db::TableDef ratioTable(int departments) {
    db::TableDef def = table(Folder::Data, QStringLiteral("anbunwari"));
    def.name = QStringLiteral("anbunwari");
    // With 3 departments this appends bumon1, bumon2 and bumon3; zero or a negative count appends
    // none.
    for (int k = 1; k <= departments; ++k) def.fields.append(db::Int(QStringLiteral("bumon") + QString::number(k)));
    return def;
}

}  // namespace pel::schema
