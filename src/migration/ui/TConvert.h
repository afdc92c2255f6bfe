#pragma once
// The conversion screen ("Convert"): the four link tables of the older generation's codes beside
// the new chart, the link commands, and the conversion of the older data (one option at a time).
#include "controls/TypedWork.h"

#include <QDialog>

#include <functional>
#include <vector>

#include <array>

class QButtonGroup;
class QPushButton;
class QTabWidget;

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

namespace pel::migration {

class TConvert : public QDialog {
    Q_OBJECT
public:
    // aaa: the data folder (links, new chart, targets); www: the work folder; convFolder: the
    // folder "Conv" of the program folder.
    TConvert(db::Database& aaa, db::Database& www, core::SharedState& st, const QString& convFolder,
             QWidget* parent = nullptr);
    ~TConvert() override;

    void FormActivate();        // the check of the account links
    void Button1Click();        // カデナデータからの変換
    void Button2Click();        // CSV出力
    void Button3Click();        // 連結テーブル削除
    void Button4Click();        // 旧データのCSV取込
    void newDoubleClick(int tab);  // a double-click on the new chart of a tab

    QTabWidget* pages() const { return pages_; }
    controls::TLibGrid* linkGrid(int tab) const { return links_[size_t(tab)]; }
    controls::TLibGrid* newGrid(int tab) const { return news_[size_t(tab)]; }
    db::Dataset& linkData(int tab) const { return *linkData_[size_t(tab)]; }
    db::Dataset& newData(int tab) const { return *newData_[size_t(tab)]; }
    QButtonGroup* options() const { return options_; }
    QPushButton* button(const QString& caption) const;

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private:
    void refreshAll();
    void run(const std::function<void()>& command);

    db::Database& aaa_;
    db::Database& www_;
    core::SharedState& st_;
    QString conv_;
    QTabWidget* pages_;
    QButtonGroup* options_;
    std::array<controls::TLibGrid*, 4> links_{};
    std::array<controls::TLibGrid*, 4> news_{};
    std::array<db::Dataset*, 4> linkData_{};
    std::array<db::Dataset*, 4> newData_{};
    std::vector<QPushButton*> buttons_;
    bool activated_ = false;
    // The link grids write each row as it is posted: an open cell is the typed work a way out asks about.
    controls::TypedWork typed_{this};
};

}  // namespace pel::migration
