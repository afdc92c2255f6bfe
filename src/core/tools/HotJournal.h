#pragma once
// The journal a write left beside a database file when it stopped before its end (a crash, the
// machine off): the pages the write changed, as they were before it began. The engine plays a
// whole one back on opening the file, and drops one whose header is lost unread; the repair reads
// it first, so that an unfinished write is undone either way and never taken for the file's rows.
//
// Its layout: a header (a mark, the number of pages it holds, a checksum seed, the file's page
// count before the write, the sector and the page size), padded to a sector, then per page its
// number, its bytes and a checksum of every 200th byte plus the seed. Where the header is lost,
// the page records still tell themselves: one seed gives every record's checksum.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace pel::core::tools {

struct HotJournal {
    bool present = false;     // a journal with bytes lay beside the file
    bool headerWhole = false; // its header reads: the engine plays it back itself
    bool cut = false;         // pages it should hold are missing (cut short): the undo is partial
    qint64 pagesBefore = 0;   // the file's page count before the write (0: not known)
    // The pages as they were before the write, each once (the first image of a page is its own).
    QList<QPair<qint64, QByteArray>> images;
    QByteArray bytes;         // the journal as it lay, to be kept aside with the file
};

// Reads the journal beside `dbFile` ("<file>-journal"), whose pages are `pageSize` bytes.
HotJournal readHotJournal(const QString& dbFile, int pageSize);

// Writes the images of a journal whose header is lost into `copy` (a copy of the file the repair
// works on, never the year's own file) and cuts it to the page count its first page then gives, as
// the engine's playback would. The journal itself is left where it lies: it goes only when the
// repaired file takes the year's file's place. False with *error set when the copy cannot be
// written.
bool undoWithImages(const QString& copy, const HotJournal& j, int pageSize, QString* error);

}  // namespace pel::core::tools
