#pragma once
// A year opened in the data module for the annex screens: an empty data folder, a work folder with
// head (高等学校, 2024-04-01 to 2025-03-31), the statements' screens registered and every preview
// captured as page texts (blanks, full-width ones included, folded into one).
#include "common/TempDir.h"
#include "core/dm/DM.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace annextest {

class AnnexYear : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    pel::core::TDM& dm() { return **dm_; }
    pel::db::Database& www() { return dm().WWW(); }
    pel::db::Database& aaa() { return dm().AAA(); }
    QString printed() const { return pages.join(QLatin1Char('\n')); }

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm_;
    QStringList pages;
};

}  // namespace annextest
