#pragma once
// The standard-method result screen: the income accounts and the expenditure accounts by tax
// category with their footer sums, and the list of taxed voucher sides, from WTBL9a and WTBL9b.
// It writes nothing; "エクセル出力" exports the list in view.
#include <QDialog>

#include <map>

class QTabWidget;
class QPushButton;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibXGrid;
}

namespace pel::statements {

class Tsyohizei_fm : public QDialog {
    Q_OBJECT
public:
    explicit Tsyohizei_fm(QWidget* parent = nullptr);
    ~Tsyohizei_fm() override;

    QTabWidget* PageControl1 = nullptr;
    pel::controls::TLibXGrid* LibXGrid1 = nullptr;  // 収入科目の集計
    pel::controls::TLibXGrid* LibXGrid3 = nullptr;  // 支出科目の集計
    pel::controls::TLibXGrid* LibXGrid2 = nullptr;  // 仕訳明細一覧
    pel::controls::TLibXGrid* LibXGrid4 = nullptr;  // footer of the income list
    pel::controls::TLibXGrid* LibXGrid5 = nullptr;  // footer of the expenditure list
    QPushButton* Button1 = nullptr;                 // "エクセル出力"
    QPushButton* BtnClose = nullptr;

    pel::db::Dataset* Query1 = nullptr;
    pel::db::Dataset* Query2 = nullptr;
    pel::db::Dataset* Sum = nullptr;
    pel::db::Dataset* Sum2 = nullptr;

    // The list of the tab in view.
    pel::controls::TLibXGrid* currentList() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void PageControl1Change(int index);
    void Button1Click();
    std::map<int, QString> kisaiNames_;  // syohizeiset: SkisaiID -> Skisaimei
    bool shown_ = false;
};

}  // namespace pel::statements
