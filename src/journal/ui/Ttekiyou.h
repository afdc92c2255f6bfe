#pragma once
// The description dictionary picker ("tekiyou"): the descriptions of the pair (CurLcode,
// CurRcode), most recently chosen first, only the current department's when headM.PM15 is 1.
// Enter on a row (or on the blank row after the last, which starts a new description) makes it
// the pair's first and closes with the text typed in TekiyouChoice; the dictionary keeps the text
// up to "／". Typing picks or adds (typingStarts); it never changes a stored description. Esc closes with TekiyouChoice empty,
// asking first about a description typed and not stored. 挿　　入 adds an empty first row to type into,
// 不要な摘要名の削除 removes a row, and Enter in 検索 lists the rows holding the text, which can
// be edited and are written back.
#include "controls/TypedWork.h"
#include "journal/Dictionary.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class Ttekiyou : public QDialog {
    Q_OBJECT
public:
    Ttekiyou(db::Database& www, db::Database& hm, core::SharedState& state, QWidget* parent = nullptr);

    QTableWidget* list() const { return list_; }
    QLineEdit* searchBox() const { return search_; }
    QPushButton* insertButton() const { return insert_; }
    QPushButton* deleteButton() const { return delete_; }
    bool showingSearch() const { return searching_; }

    void FormShow();
    void ListEnter();
    void BtnInsertClick();  // 挿　　入
    void BtnDeleteClick();  // 不要な摘要名の削除
    void SearchEnter();
    // Text typed on the list with no cell open: it never rewrites a stored description (F2 or a
    // double click edit one by choice); it goes to the blank row, which adds a new description
    // or, on Enter, picks the stored one it equals. False when it is refused (a search result).
    bool typingStarts();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fill(const std::vector<TekiyouRow>& rows, bool searching);
    void reload();
    std::optional<int> department() const;
    int bumon() const;
    QString rowText(int row) const;
    void writeBack(int row);
    // The row typed into and not stored: a new description on the blank row, or a stored one
    // (a row 挿　　入 added) typed over; -1 none. A search result's rows are written as typed.
    int typedRow() const;
    // はい to the typed-work question: the typed row goes into the dictionary as Enter puts it
    // there (the pair's first), without choosing it for the line.
    bool storeTyped();

    db::Database& www_;
    db::Database& hm_;
    core::SharedState& state_;
    QTableWidget* list_;
    QLineEdit* search_;
    QPushButton* insert_;
    QPushButton* delete_;
    std::vector<TekiyouRow> rows_;
    bool searching_ = false;
    bool filling_ = false;
    // A description typed and not stored: Escape, the close, 検索, 挿　　入 and the delete ask.
    controls::TypedWork typed_{this};
};

}  // namespace pel::journal
