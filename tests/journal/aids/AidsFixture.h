#pragma once
// A work folder with a few accounts in its chart copy, a program folder with HeadM and Regist,
// and a scripted prompt.
#include "common/TempDir.h"
#include "core/dm/SharedState.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace aidstest {

class AidsTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Rows of a query as "a|b|c" (NULL as "-").
    QStringList rows(pel::db::Database& db, const QString& sql, const pel::db::Params& params = {});

    peltest::TempDir tmp;
    pel::db::Database www;
    pel::db::Database hm;
    pel::db::Database aaa;  // data folder: the chart the account picker shows
    pel::core::SharedState st;
    pel::ui::ScopedScript prompt;
};

}  // namespace aidstest
