#pragma once
// The entry-template screen (仕訳の雛型). On a new voucher (shinki = 1) it selects: 選　択 copies
// the lines of the head under the cursor into the voucher (with or without amounts). On an
// existing voucher (shinki = 0) it registers: heads can be added, renamed and deleted, and
// 登　録 stores the voucher's lines under the head. HinagataFlg tells the entry screen whether the
// voucher's lines were filled or registered. The listing (全体 / 部門別) and the amount choice are
// kept in Regist row 10.
#include "controls/TypedWork.h"
#include "journal/Templates.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
class Dataset;
}  // namespace pel::db
namespace pel::controls {
class TLibGrid;
}

namespace pel::journal {

class TShiwakeMem3 : public QDialog {
    Q_OBJECT
public:
    TShiwakeMem3(db::Database& www, db::Database& hm, core::SharedState& state, VoucherState& voucher,
                 QWidget* parent = nullptr);
    ~TShiwakeMem3() override;

    int shinki = 1;               // DenpyoFlg of the entry screen: 1 selection, 0 registration
    bool showMovePanel = false;   // the 移動先部門 panel (new voucher, per-department numbering)

    controls::TLibGrid* grid() const { return grid_; }
    db::Dataset* heads() const { return heads_; }
    QGroupBox* listingBox() const { return listingBox_; }
    QRadioButton* listAll() const { return listAll_; }
    QRadioButton* listDept() const { return listDept_; }
    QGroupBox* amountBox() const { return amountBox_; }
    QRadioButton* amountsCopy() const { return amountsCopy_; }
    QRadioButton* amountsZero() const { return amountsZero_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* registerButton() const { return register_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* excelButton() const { return excel_; }
    QPushButton* moveButton() const { return move_; }
    QLineEdit* moveTo() const { return moveTo_; }
    QWidget* movePanel() const { return movePanel_; }
    int idBase() const { return idBase_; }

    void FormActivate();
    void BtnSelectClick();    // 選　択
    void BtnRegisterClick();  // 登　録
    void BtnCancelClick();
    void BtnMoveClick();      // 部門移動
    void BtnExcelClick();     // エクセル
    void RepairDblClick();    // the captionless label at the bottom edge
    void HelpDblClick();      // 詳細説明: the manual of the templates
    // The navigator's delete: the head under the cursor and its lines.
    void DeleteHead();
    // The navigator's insert: a new head at the end of the list (registration mode only).
    void AddHead();
    // The navigator's edit: the name of the head under the cursor opened for typing
    // (registration mode only); its post writes it, its cancel drops it.
    void EditHead();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void applyListing();
    std::optional<TemplateHead> currentHead();
    bool registration() const { return shinki == 0; }

    db::Database& www_;
    db::Database& hm_;
    core::SharedState& state_;
    VoucherState& voucher_;
    db::Dataset* heads_;
    controls::TLibGrid* grid_;
    QGroupBox* listingBox_;
    QRadioButton* listAll_;
    QRadioButton* listDept_;
    QGroupBox* amountBox_;
    QRadioButton* amountsCopy_;
    QRadioButton* amountsZero_;
    QPushButton* select_;
    QPushButton* register_;
    QPushButton* cancel_;
    QPushButton* excel_;
    QPushButton* move_;
    QLineEdit* moveTo_;
    QWidget* movePanel_;
    QWidget* navigator_;
    int idBase_ = 0;
    // A template's name or number typed and not posted: Escape, キャンセル and the close ask first.
    controls::TypedWork typed_{this};
};

}  // namespace pel::journal
