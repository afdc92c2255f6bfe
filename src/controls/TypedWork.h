#pragma once
// Typed work that is not written is never dropped without a question. Typed work is what a screen
// shows that differs from what it loaded: the screen hands its guard a reading of its editable
// fields and rows (or its own comparison with what it loaded), and every way out of the screen
// (the window's close, Escape, 閉じる, another record, a search, a list, a tab, a hand-off to
// another screen, キャンセル) passes the one guard: はい writes it, いいえ drops it and the screen
// shows what it loaded, キャンセル keeps it and the cursor where it was.
//
//   typed_.shows = [this] { return QStringList{year_->text(), ...}; };   // or typed_.differs
//   typed_.write = [this] { return writeVoucher(); };
//   typed_.discard = [this] { load(); };
//   typed_.watch(grid_);          // its open cell and current row count too; Escape asks
//   typed_.loaded();              // after every load and every write
//   if (!typed_.settle()) return; // on every way out
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace pel::controls {

class TLibGrid;

// The property of an open cell editor of a grid that holds the value it opened with (in the form
// openCellValue gives): the cell holds typed work while its value differs from it.
inline constexpr char kOpenedWith[] = "pelOpenedWith";

class TLibEdit;
// The value an open cell editor holds, as the typed-work rule compares it: what it shows, read as
// the field stores it (TLibEdit::exitValue), except that an empty number cell is no value. Its
// reading, 0, is another value: a 0 typed into an empty cell is typed work and is stored.
QString openCellValue(const TLibEdit* editor);

// The question every screen asks before typed work that is not written is dropped.
inline const QString kMsgAskSave = QStringLiteral("入力されたデータはまだ保存されていませんので、保存します。");

enum class TypedWorkChoice { Write, Discard, Stay };

// Asks `question` (はい: write, いいえ: discard, キャンセル: stay) as a warning.
TypedWorkChoice askTypedWork(const QString& question, QWidget* parent);

// Whether `grid` holds typed work: its open cell shows a value other than the one it opened with
// (an editor only opened, or a value typed again as it was, is no typed work), or its current row
// differs from the row as stored (a row added and given a value).
bool holdsTypedRows(const TLibGrid* grid);

// Whether the plain table `view` (a QTableWidget whose cells write as they are committed) holds
// typed work: its open cell shows other text than the cell holds.
bool holdsTypedCell(const QAbstractItemView* view);

// The typed work of one screen.
class TypedWork {
public:
    explicit TypedWork(QWidget* screen, QString question = kMsgAskSave);

    // What the screen shows of its editable fields and rows, read alike when it loads and when
    // asked; typed work is a reading that differs from the one taken by loaded().
    std::function<QStringList()> shows;
    // Or the screen's own comparison with what it loaded (a work table against its rows as read).
    std::function<bool()> differs;
    // はい: writes what the screen shows; false when the write was refused (it said why) and the
    // screen stays.
    std::function<bool()> write;
    // いいえ: the typed work goes and the screen shows what it loaded (for a way out that leaves
    // the screen or reads another record, dropping the grid's open cell and row is enough).
    std::function<void()> discard;

    // A grid whose open cell and current row count as typed work too (holdsTypedRows). Escape in
    // it with typed work asks first (the cell editor would otherwise drop the text at once):
    // はい posts the cell and row (rowWrite, when given, writes instead), いいえ drops them
    // (rowDiscard, when given, also takes away a row the screen added for them), キャンセル keeps
    // them; with nothing typed Escape goes on as before (the grid's own, then the window's).
    void watch(TLibGrid* grid, std::function<bool()> rowWrite = {}, std::function<void()> rowDiscard = {});
    // A plain table whose open cell counts as typed work too (holdsTypedCell); Escape in it with
    // typed work asks as in a grid: はい commits the cell (the table writes it as it always does;
    // cellWrite, when given, then writes what the cell holds), いいえ closes it unchanged
    // (cellDiscard, when given, then drops what the table holds typed), キャンセル keeps it open.
    void watchCells(QAbstractItemView* view, std::function<bool()> cellWrite = {},
                    std::function<void()> cellDiscard = {});

    // What the screen shows now is what it loaded: after a load, a write, a discard.
    void loaded();
    // Whether what the screen shows differs from what it loaded.
    bool typed() const;
    // The guard on a way out: true at once when nothing is typed; otherwise the question: はい
    // runs write (true when it wrote), いいえ drops the grids' open cells and rows, runs discard
    // and is true, キャンセル is false (the typed text and the cursor stay).
    bool settle();

    const QString& question() const { return question_; }

private:
    QWidget* screen_;
    QString question_;
    QList<QPointer<TLibGrid>> grids_;
    QList<QPointer<QAbstractItemView>> tables_;
    QStringList asLoaded_;
};

}  // namespace pel::controls
