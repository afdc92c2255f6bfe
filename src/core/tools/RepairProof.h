#pragma once
// The proof of a repair's words, run last, apart from the work it checks.
//
// "失われたデータはありません" and a table's "失った行はありません" are claims: they may be said
// only where the damaged file and the repaired one together show them. The proof reads both anew
// (nothing the repair decided is taken on trust) and finds
//  - per table, whether every index of it the damaged file holds whole agrees with the table's
//    rows both ways: every entry names a row back in the table, or kept apart, with the values the
//    entry gives, and every row back in the table is named with the values it holds. A table no
//    whole index speaks for is proved by its own tree instead: read whole, every row of it back
//    or kept apart;
//  - whether every page of the damaged file is accounted for: reached once by the tree of a table
//    or an index the table list names, or in the free list, or a page no tree reaches whose rows
//    all came back or were kept apart (a copy, a page of a tree whose entry was lost), or a page
//    that holds no rows (an index page, an empty leaf); and that no page is reached twice;
//  - that no journal beside the file was left unread.
// It changes no row; the repair's report only says less where the proof fails (the table's loss
// not known, the backup advised), naming what could not be proved, and says a table lost nothing
// where the proof shows every row back and only an index it rebuilds was damaged.
#include "core/schema/Catalogue.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pel::core {

struct RepairProof {
    // What could not be proved of the file as a whole, each in the report's words.
    QStringList unproved;
    // Tables whose rows were not proved all back, with why (the report's words).
    QHash<QString, QString> tables;
    // Tables whose every row is proved back while an index of theirs could not be read whole:
    // the repair made that index anew from the rows, and nothing of the table was lost.
    QStringList indexOnly;
    // Rows of each table of the repaired file, by its name as the repaired file spells it.
    QHash<QString, qint64> rows;
};

// Proves the repair of `damaged` (the file as it was, kept aside) into `repaired`. `journalProblem`:
// what kept a journal beside the damaged file from being read whole (empty when none did).
RepairProof proveRepair(const QString& damaged, const QString& repaired, schema::Folder folder, const QString& journalProblem);

}  // namespace pel::core
