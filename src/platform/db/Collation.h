#pragma once
// Text order as the books expect it: the byte order of CP932 (digits, Latin letters, full-width
// kana, level-1 kanji, then half-width kana before level-2 kanji), not the order of UTF-8.
#include <QString>

struct sqlite3;

namespace pel::db {

// The collation's name in SQL: ORDER BY "科目名" COLLATE CP932.
inline constexpr const char* Cp932Collation = "CP932";

// <0, 0, >0 as a comes before, with or after b in CP932 byte order. Characters CP932 cannot hold
// come after every character it can, in code point order.
int compareCp932(const QString& a, const QString& b);
int compareCp932Utf8(const char* a, int aLen, const char* b, int bLen);

// Registers the collation on a connection.
void registerCollations(sqlite3* db);

}  // namespace pel::db
