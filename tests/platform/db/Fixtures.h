/*
 * Builds TableDef values: a journal table keyed on SNo and Sub_No, with date, code, amount and
 * text fields plus nine small flag fields, and an account table keyed on code. Each table has one
 * index, and each call returns a new definition.
 */
#pragma once
// Small layouts shared by the database-layer tests.
#include "platform/db/Database.h"

namespace peltest {

// A different name lets a work folder hold the same journal layout under its own table name, as
// "wk" does.
inline pel::db::TableDef journalDef(const QString& name = QStringLiteral("denpyou1")) {
    using namespace pel::db;
    TableDef t;
    t.name = name;
    t.fields = {Int("SNo"), Int("Sub_No"), DateF("hizuke"), VarChar("Lcode", 5), VarChar("Rcode", 5),
                VarChar("LHcode", 3), VarChar("RHcode", 3), Money("Lkingaku"), Money("Rkingaku"),
                VarChar("tekiyou1", 40), VarChar("tekiyou2", 40)};
    for (const char* f : {"LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY", "FlgZ"})
        t.fields << Small(QString::fromLatin1(f));
    t.key = {"SNo", "Sub_No"};
    t.indexes = {IndexDef{"hizuke", {"hizuke", "SNo", "Sub_No"}, false}};
    return t;
}

inline pel::db::TableDef kamokuDef() {
    using namespace pel::db;
    TableDef t;
    t.name = "kamoku";
    t.fields = {VarChar("code", 5), VarChar("科目名", 40), Small("FlgA"), Small("FlgB"), Small("FlgC"),
                Money("予算"), Money("残高合計"), Flt("比")};
    t.key = {"code"};
    t.indexes = {IndexDef{"FlgCBcode", {"FlgC", "FlgB", "code"}, false}};
    return t;
}

}  // namespace peltest
