#pragma once
// 伝票の部門一括変更: the vouchers of a number range move to another department (with one voucher
// series only those of a chosen source department). The move and the renumbering that gives the
// moved vouchers numbers of their new department commit together.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class Tdenpyo_Bhenkou : public QDialog {
    Q_OBJECT
public:
    // renumberMode: the numbering the auxiliary tasks screen has chosen (head.PM1 takes it).
    Tdenpyo_Bhenkou(db::Database& aaa, core::SharedState& st, int renumberMode, QWidget* parent = nullptr);

    // True after a move was carried out.
    bool Gflg = false;

    QLineEdit* rangeFrom() const { return from_; }
    QLineEdit* rangeTo() const { return to_; }
    QComboBox* sourceList() const { return source_; }
    QComboBox* targetList() const { return target_; }
    bool sourceShown() const;

    void execute();  // 部門変更の実行

private:
    void chosen(QComboBox* list);

    db::Database& aaa_;
    int headPM1_;
    int renumberMode_;
    QLineEdit *from_, *to_;
    QComboBox *source_, *target_;
};

}  // namespace pel::journal
