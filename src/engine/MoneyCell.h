#pragma once
// A money cell of the work chart as the engine holds it: empty until something is written to it.
#include "engine/MoneyRange.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"

#include <QVariant>

#include <optional>

namespace pel::engine {

using Money = std::optional<pel::db::Currency>;

inline void add(Money& m, pel::db::Currency c)
{
    m = m.value_or(pel::db::Currency()) + c;
}

// The cell's figure, 0 when empty.
inline pel::db::Currency value(const Money& m)
{
    return m.value_or(pel::db::Currency());
}

// The cell as a bound value: NULL when empty.
inline QVariant param(const Money& m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

// The cell bound to a prepared statement: NULL when empty (the same value param() binds).
inline void bindMoney(pel::db::Statement& st, int position, const Money& m)
{
    if (m)
        st.bindCurrency(position, *m);
    else
        st.bindNull(position);
}

inline Money moneyAt(const pel::db::Query& q, int i)
{
    return q.isNull(i) ? Money() : Money(q.toCurrency(i));
}

}  // namespace pel::engine
