#pragma once
// A data folder with the small voucher chart, a work folder with the learning lists and the
// dictionary, a program folder with headM and Regist, a scripted prompt, and short ways to put
// journal lines in and read them back.
#include "common/TempDir.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace toolstest {

// One journal line; an empty text is stored as NULL.
struct Line {
    int sno = 0;
    int sub = 0;
    QString date;  // "2024-04-03"
    QString L, R;
    QString amount;  // both sides; "" NULL
    QString t1;
    QVariant dept;   // FlgT; invalid: NULL
};

// Opens data, work and program folders under `root`.
void openFolders(const QString& root, pel::db::Database& aaa, pel::db::Database& www, pel::db::Database& hm);
void addLines(pel::db::Database& aaa, std::initializer_list<Line> lines);
// Every field of every line, in key order, NULL as "-".
QStringList dump(pel::db::Database& aaa);
// Rows of a query as "a|b|c", NULL as "-".
QStringList rows(pel::db::Database& db, const QString& sql, const pel::db::Params& params = {});

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override { openFolders(tmp.path(), aaa, www, hm); }
    void add(std::initializer_list<Line> lines) { addLines(aaa, lines); }
    QStringList keys() { return rows(aaa, QStringLiteral("SELECT SNo, Sub_No, hizuke, FlgT FROM denpyou1 ORDER BY SNo, Sub_No")); }

    peltest::TempDir tmp;
    pel::db::Database aaa, www, hm;
    pel::ui::ScopedScript prompt;
};

}  // namespace toolstest
