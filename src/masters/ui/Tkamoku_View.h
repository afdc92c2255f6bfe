#pragma once
// The account view ("科目表示選択"): the accounts of the data folder's kamoku with their display
// marks per department (B00 … B20, B03 not shown). The fixed columns code, 科目名, FlgA, FlgB and
// FlgC are read-only; a double-click on a mark toggles it between empty and 1. Entering a column
// shows its caption beside "部門名". The bulk commands ask first and go on only on はい:
// [全] 一括設定 sets or empties B00 up to the column of BumonCount (at most B20), [列] 一括設定 the
// current column; CSV出力 and CSV入力 exchange the marks with a file ("科目選択設定.CSV").
//
// The view writes only the marks. On a locked or view-only data folder the grid is read-only, and
// the bulk commands and CSV入力 end with the database's refusal, writing nothing.
#include "controls/TLibGrid.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pel::core {
struct SharedState;
}

namespace pel::masters {

class Tkamoku_View : public QDialog {
    Q_OBJECT
public:
    explicit Tkamoku_View(QWidget* parent = nullptr);  // the data module's data folder and state
    Tkamoku_View(db::Database& aaa, core::SharedState& st, QWidget* parent = nullptr);
    ~Tkamoku_View() override;

    db::Dataset Table1;
    controls::TLibGrid* DBGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;            // the caption of the current column (部門名)
    QRadioButton* RadioAllSet = nullptr;   // [全] 設定 / 解除
    QRadioButton* RadioAllClear = nullptr;
    QRadioButton* RadioColSet = nullptr;   // [列] 設定 / 解除
    QRadioButton* RadioColClear = nullptr;
    QPushButton* ButtonAll = nullptr;      // [全] 一括設定
    QPushButton* ButtonCol = nullptr;      // [列] 一括設定
    QPushButton* ButtonCsvOut = nullptr;   // CSV出力
    QPushButton* ButtonCsvIn = nullptr;    // CSV入力

    static inline const QString kAllQuestion = QStringLiteral("一括設定を実行してもよいですか。");
    static inline const QString kColumnQuestion = QStringLiteral("列の一括設定を実行してもよいですか。");
    static inline const QString kCsvFileName = QStringLiteral("科目選択設定.CSV");
    static inline const QString kCsvFilter = QStringLiteral("CSV (*.CSV)");

    // The captions of the mark columns B00 … B20 as the grid shows them.
    const QStringList& captions() const { return captions_; }
    // The mark column (0 … 20) of a grid column, -1 for the fixed ones.
    int markOfColumn(int gridColumn) const;
    bool locked() const { return locked_; }

    void DBGrid1DblClick(int gridColumn);
    void ButtonAllClick();
    void ButtonColClick();
    void ButtonCsvOutClick();
    void ButtonCsvInClick();

private:
    void build();
    void showColumnCaption(int gridColumn);
    // Runs a write; the database's refusal (lock, view-only) or failure is shown and nothing
    // changes.
    template <typename F> void write(F&& f);
    void restoreDir();

    db::Database& aaa_;
    core::SharedState& st_;
    QStringList captions_;
    bool locked_ = false;
};

}  // namespace pel::masters
