#pragma once
// The closing step of the journal's small table screens: a row typed last is kept when it can be
// (a refusal is shown), then the grid lets go of the table and the table closes.
class QWidget;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibGrid;
}

namespace pel::journal {

void postAndClose(controls::TLibGrid* grid, db::Dataset* table, QWidget* parent);

}  // namespace pel::journal
