#pragma once
// The year-settings screen ("初期設定１"): the fiscal-year start, the seal titles and images
// printed on vouchers and the journal book, the era of printed dates, the consumption-tax method,
// the lines per voucher (a hidden support choice) and the two login passwords. Everything is
// written when the screen closes, after it was all checked; a password field is written only
// when something was typed in it.
#include "core/settings/YearSettings.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pel::controls {
class TLibEdit;
}

namespace pel::core {

class TDM;

class Thead : public QDialog {
    Q_OBJECT
public:
    explicit Thead(TDM& dm, QWidget* parent = nullptr);
    ~Thead() override;

    // --- controls ------------------------------------------------------------------------------
    QLabel* LabelKisyu = nullptr;           // "会計期首" (double-click enables the page-size group)
    controls::TLibEdit* DBEditKisyu = nullptr;
    QPushButton* BtnKisyuHelp = nullptr;    // "会計期首について"
    std::array<controls::TLibEdit*, settings::kSealCount> DBEditSeal{};
    std::array<QLabel*, settings::kSealCount> DBImage{};
    std::array<QPushButton*, settings::kSealCount> BtnLoad{};    // "読込"
    std::array<QPushButton*, settings::kSealCount> BtnDelete{};  // "削除"
    QGroupBox* RadioGroup1 = nullptr;       // 印刷時の表示選択 (PM2)
    QGroupBox* RadioGroup2 = nullptr;       // 消費税計算の選択 (PM3)
    QGroupBox* RadioGroup3 = nullptr;       // 内部取引消去 (PM4), never shown
    QGroupBox* RadioGroup4 = nullptr;       // 1頁の最大仕訳数 (PM5), hidden until revealed
    QPushButton* BtnTaxHelp = nullptr;      // "消費税計算について"
    QPushButton* BtnNaitoriHelp = nullptr;  // "内部取引消去について", never shown
    controls::TLibEdit* EditUserPass = nullptr;
    controls::TLibEdit* EditViewPass = nullptr;
    QPushButton* BtnClose = nullptr;        // "閉じる(&C)"
    QLabel* LabelHidden = nullptr;          // caption-less, lower right corner

    // The item checked in a group, -1 when none.
    int itemIndex(QGroupBox* group) const;
    void setItemIndex(QGroupBox* group, int index);

    // --- handlers ------------------------------------------------------------------------------
    void FormShow();      // opening: the settings read into the controls
    void FormActivate();  // caption with the data folder; page-size group hidden
    void LoadImage(int i);    // 読込: a bitmap file chosen through the prompt
    void DeleteImage(int i);  // 削除: asks "印影を削除します。"
    void LabelHiddenDblClick();
    void LabelKisyuDblClick();
    void HelpClick(const QString& topic);
    // Checks and writes everything; false (the screen stays open) when something was refused or
    // the user chose to stay after a failed write.
    bool FormClose();

    // The settings as the controls hold them.
    settings::YearSettings current() const;
    const settings::YearSettings& loaded() const { return loaded_; }

    static inline const QString kPageSizeNote =
        QStringLiteral("１頁の最大仕訳数を選択できますが、通常は２０仕訳を選択してください。\n"
                       "１度９９仕訳を選択してしまうと２０仕訳に戻すことは出来ません。");
    static inline const QString kPageSizeLocked =
        QStringLiteral("現在１伝票９９仕訳を選択されていますので、２０仕訳に戻すことはできません。\n"
                       "変更の必要がある場合は当社までご連絡ください。");
    static inline const QString kDeleteImageQuestion = QStringLiteral("印影を削除します。");
    static inline const QString kBadImageMessage = QStringLiteral("印影のファイルを読み込めません。");
    static inline const QString kWriteFailedQuestion =
        QStringLiteral("設定を書き込めませんでした。変更を取り消して閉じますか。");

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;  // Esc closes through FormClose as well
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showImage(int i);
    QGroupBox* radioGroup(const QString& title, const QStringList& items, QButtonGroup** group);

    TDM& dm_;
    settings::YearSettings loaded_;
    std::array<QByteArray, settings::kSealCount> images_;
    QButtonGroup* group1_ = nullptr;
    QButtonGroup* group2_ = nullptr;
    QButtonGroup* group3_ = nullptr;
    QButtonGroup* group4_ = nullptr;
    bool shown_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

// The address of a help document ("会計期首", "消費税計算", "内部取引消去"), from the program
// settings ("Help.<topic>"); empty when none is set.
QString helpAddress(const QString& topic);

}  // namespace pel::core
