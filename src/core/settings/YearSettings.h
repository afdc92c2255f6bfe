#pragma once
// The settings of the open fiscal year that the year-settings screen edits (the single row of the
// data folder's head) and the two login passwords of the program folder, read, checked and
// written apart from the screen.
//
// Writing checks everything first and then writes the year's head and the program folder's
// settings each in one transaction, committed only when both were written; the work copy of head
// and the shared state follow.
#include "core/dm/DateCaptions.h"
#include "core/dm/Period.h"
#include "core/startup/InstallSettings.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <array>

namespace pel::db {
class Database;
}

namespace pel::core {
struct SharedState;
}

namespace pel::core::settings {

inline constexpr int kSealCount = 5;

// Items of the radio groups.
inline constexpr int kPM2Items = 2;  // 和暦表示, 西暦表示
inline constexpr int kPM3Items = 3;  // 本則計算, 簡易計算, しない
inline constexpr int kPM4Items = 3;  // internal-transaction handling (never shown here)
inline constexpr int kPM5Items = 2;  // 20仕訳, 99仕訳

// The item a stored value selects: NULL counts as 0, a value below 0 selects none (-1), a value
// above the last item selects the last.
int radioIndex(const QVariant& stored, int itemCount);

// The fiscal year's last day and the reset check of the user password belong to the start-up,
// which needs them before any settings screen exists.
using core::fiscalYearEnd;
using core::userPasswordResetRequested;

// The date typed in the 会計期首 field ("2024/04/01", "2024-04-01", "2024/4/1"); invalid when the
// text is not a date.
QDate parseDate(const QString& text);

struct YearSettings {
    QString kaikeiKisyu;                       // 会計期首 as typed ("yyyy/MM/dd" when read)
    std::array<QString, kSealCount> seals;     // 職印１ … 職印５
    std::array<QByteArray, kSealCount> images; // image1 … image5 (empty: none)
    int PM2 = 0, PM3 = 0, PM4 = 0, PM5 = 0;    // radio item indexes (-1: none)
    // What was typed in the password fields; empty leaves the password as it is.
    QString userPassword;
    QString viewPassword;
    // The stored user password was the reset value: the default password stands again.
    bool resetUserPassword = false;
};

// The year's head (the first row; defaults when there is none) and the reset check of the user
// password. The password fields start empty.
YearSettings loadYearSettings(db::Database& aaa, db::Database& hm);

// The first problem as the message shown to the user; empty when everything can be written.
QString validateYearSettings(const YearSettings& s);

inline const QString kNoKisyuMessage = QStringLiteral("会計期首を入力してください。");
// "%1": the text typed.
inline const QString kBadDateMessage = QStringLiteral("「%1」は正しい日付ではありません。");
inline const QString kUserPasswordMessage =
    QStringLiteral("ユーザーパスワードは4桁の数字で入力してください。");
inline const QString kViewPasswordMessage =
    QStringLiteral("見るだけパスワードは5桁の数字で入力してください。");

// True when `now` differs from what was `loaded` in anything saveYearSettings writes (a typed
// password and a pending password reset count as changes). Closing without a change writes
// nothing.
bool yearSettingsChanged(const YearSettings& loaded, const YearSettings& now);

// Checks, then writes head (会計期首, the seal titles and images, PM2 … PM5) and the program
// folder's passwords (head passes the data lock, which leaves the year settings alone); raises the DbError of a failed write with nothing written. Throws
// std::invalid_argument with the message of validateYearSettings when the settings are not valid.
void saveYearSettings(db::Database& aaa, db::Database& hm, const YearSettings& s);

// After a save: HeadPM1, WarekiFlg, SyohizeiMode, NaitoriMode from head and HoujinMei from headM;
// the work head gets 会計期首, 自期日 (the fiscal start) and 至期日 (fiscalYearEnd) from head and
// 郵便番号, 住所, 電話 from headM (one transaction on the work folder). Returns that period, for
// the data module (TDM::setPeriod).
Period applyYearSettings(db::Database& aaa, db::Database& hm, db::Database& www, SharedState& st);

}  // namespace pel::core::settings
