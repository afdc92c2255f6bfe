#pragma once
// A year opened in the data module for the annex screens: an empty data folder, a work folder with
// head (高等学校, 2024-04-01 to 2025-03-31), the statements' screens registered and every preview
// captured as page texts (blanks, full-width ones included, folded into one).
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pel::controls {
class TLibGrid;
}
namespace pel::db {
class Dataset;
}

namespace annextest {

// Types `value` into the cell of `field` on the row whose `key` holds `keyValue` and posts it;
// false when the grid does not let the cell be edited.
bool typeCell(pel::controls::TLibGrid* grid, pel::db::Dataset* ds, const QString& key, const QVariant& keyValue,
              const QString& field, const QVariant& value);

// Exports the grid to a spreadsheet ("Excelに出力しますか？" answered yes) and returns the texts the
// file holds (its shared strings); empty when nothing was written.
QString exportedTexts(pel::controls::TLibGrid* grid, const QString& folder);

// Notes a statements run of the year that made the work folder as it stands now, as the period
// dialog of 決算書 leaves it before the schedules open.
void noteCurrentRun();

// Opens `screen` through the registry, runs act while it is shown and closes it.
template <class D>
void runScreen(const QString& screen, const std::function<void(D*)>& act)
{
    noteCurrentRun();
    bool ran = false;
    peltest::onModal<D>([&](D* d) {
        ran = true;
        act(d);
        d->reject();
    });
    pel::core::ScreenRegistry::open(screen);
    EXPECT_TRUE(ran);
}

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
