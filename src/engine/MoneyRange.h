#pragma once
// Money that leaves the currency's range in the engine's sums: the run stops naming the account
// whose figure could not be held, instead of showing a figure wrapped around to the other sign.
#include "platform/db/Currency.h"

#include <QString>

#include <utility>

namespace pel::engine {

// "科目【70250 教育研究経費】の金額が扱える範囲（±922,337,203,685,477円）を超えますので、計算を
// 中止しました。"
inline QString accountOutOfRangeMessage(const QString& code, const QString& name)
{
    const QString who = name.trimmed().isEmpty() ? code : code + QLatin1Char(' ') + name.trimmed();
    return QStringLiteral("科目【%1】の金額が扱える範囲（±922,337,203,685,477円）を超えますので、計算を中止しました。")
        .arg(who);
}

// Runs the work of one account (or total row): a figure that leaves the currency's range stops
// the work with that account named, as a MoneyOverflow (shown where the database layer's
// messages are shown). A figure an inner account already named keeps its name.
template <typename Fn>
decltype(auto) forAccount(const QString& code, const QString& name, Fn&& fn)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (const pel::db::MoneyOverflow& e) {
        if (e.message() != pel::db::kMsgMoneyOutOfRange) throw;
        throw pel::db::MoneyOverflow(accountOutOfRangeMessage(code, name));
    }
}

}  // namespace pel::engine
