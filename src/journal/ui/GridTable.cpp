/*
 * Posts the grid's pending edits, showing a database refusal instead of letting it escape, then
 * detaches the grid and closes the table; an inactive table is left alone.
 */
#include "journal/ui/GridTable.h"

#include "controls/TLibGrid.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

namespace pel::journal {

void postAndClose(controls::TLibGrid* grid, db::Dataset* table, QWidget* parent)
{
    if (!table->isActive()) return;
    try {
        grid->postEdits();
    } catch (const db::DbError& e) {
        ui::Prompt::show(e.message(), parent);
    }
    grid->setDataset(nullptr);
    table->close();
}

}  // namespace pel::journal
