#pragma once
// A program folder with its data module, the data folder loaded with the chart_push fixture and
// the work folder's chart tables: what the chart editor opened from the registry works on.
#include "EditorFixture.h"

#include "core/dm/DM.h"

#include <memory>

namespace editortest {

struct EditorScreen {
    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm;
    EditorScreen();
    pel::db::Database& aaa() { return (*dm)->AAA(); }
    pel::db::Database& hm() { return (*dm)->HM(); }
    pel::core::SharedState& st() { return (*dm)->state(); }
    QString dataFolder() const;
};

}  // namespace editortest
