#pragma once
// The data-folder dialog TDataPath ("データパス名の設定"): a typed or browsed path, a new folder
// created on request, an existing folder accepted only with this edition's data. 実　行 closes it
// once a folder is accepted; キャンセル, Escape and the window's close leave it with nothing
// changed (accepted() false), which the caller treats as giving up.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pel::db {
class Database;
}

namespace pel::core {

struct SharedState;

class TDataPath : public QDialog {
    Q_OBJECT
public:
    TDataPath(db::Database& hm, SharedState& st, QWidget* parent = nullptr);

    QLineEdit* EditPath = nullptr;
    QLabel* LabelEx1 = nullptr;
    QLabel* LabelEx2 = nullptr;
    QLabel* LabelEx3 = nullptr;
    QLabel* LabelProgramDir = nullptr;
    QPushButton* BtnBrowse = nullptr;  // 参照
    QPushButton* BtnExec = nullptr;    // 実　行
    QPushButton* BtnCancel = nullptr;  // キャンセル

    void FormActivate();
    void BtnBrowseClick();
    void BtnExecClick();
    bool accepted() const { return accepted_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Database& hm_;
    SharedState& st_;
    bool accepted_ = false;
};

}  // namespace pel::core
