#pragma once
// The table layouts as compact texts (see CatalogueText.cpp); Catalogue turns them into table
// definitions of the database layer.
#include <span>

namespace pel::schema::text {

struct IndexText {
    const char* name = nullptr;    // the index name as the programs use it
    const char* fields = nullptr;  // "FlgC;FlgB;code"
};

struct TableText {
    const char* name;
    const char* key;  // primary key fields separated by ';', empty: rows in insertion order
    IndexText indexes[3];
    const char* fields;
};

// In creation-script order.
std::span<const TableText> programTables();
std::span<const TableText> dataTables();  // without kamoku3, which the work-folder step creates
std::span<const TableText> workTables();  // kamoku3 last
const TableText& kamoku3();

}  // namespace pel::schema::text
