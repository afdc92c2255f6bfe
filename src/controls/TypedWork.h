#pragma once
// Typed work that is not written is never dropped without a question. A screen asks before a
// command would drop it (closing, Escape): はい writes it, いいえ drops it, キャンセル keeps it and
// the cursor where it was.
//
//   // a screen that closes: nothing typed closes at once
//   if (!settleTypedWork(typed(), kMsgAskSave, [this] { return write(); }, this)) return;
//
//   // a grid: Escape on a cell or row with typed values asks first
//   guardTypedRows(grid, kMsgAskSave, [this] { return putdata(); });
#include <QString>

#include <functional>

class QWidget;

namespace pel::controls {

class TLibGrid;

// The question every screen asks before typed work that is not written is dropped.
inline const QString kMsgAskSave = QStringLiteral("入力されたデータはまだ保存されていませんので、保存します。");

enum class TypedWorkChoice { Write, Discard, Stay };

// Asks `question` (はい: write, いいえ: discard, キャンセル: stay) as a warning.
TypedWorkChoice askTypedWork(const QString& question, QWidget* parent);

// Whether the command that would drop the typed work may go on: true when nothing is typed, when
// the clerk chose to discard it, or chose to write it and `write` succeeded; false when the clerk
// stays or the write was refused (the write said why).
bool settleTypedWork(bool typed, const QString& question, const std::function<bool()>& write, QWidget* parent);

// Escape on `grid` while its open cell holds typed text or its current row holds typed values
// that are not posted asks `question` first, instead of dropping them: はい runs `write` (none: the
// grid's postEdits, which keeps them in the grid's table), いいえ runs `discard` (none: the grid's
// cancelEdits, which drops the cell and the row as Escape would have; a screen that added the row
// itself takes it away there too), キャンセル keeps both and the cursor. Escape with nothing typed
// goes on as before (the grid's own, then the window's). The guard lives as long as the grid.
void guardTypedRows(TLibGrid* grid, const QString& question, std::function<bool()> write = {},
                    std::function<void()> discard = {});

// Whether `grid`'s open cell holds typed text or its current row typed values not posted.
bool holdsTypedRows(const TLibGrid* grid);
// Closing a window over `grid` (閉じる, the window's close): typed work in it is settled by the
// question: はい posts it (the grid's postEdits), いいえ drops it, キャンセル stays. Nothing typed:
// the grid's edits are posted as before. False when the window stays open (the clerk stays, or
// the post was refused and said why).
bool settleTypedRows(TLibGrid* grid, const QString& question, QWidget* parent);

}  // namespace pel::controls
