#pragma once
// The program's one clock. Every date a screen proposes, prints or writes is taken from here, never
// from the machine's clock directly, so that pinning today (the tests do) pins all of it and a clerk
// sees one today everywhere. The layers above reach it as core::today().
#include <QDate>

namespace pel::text {

QDate today();
// An invalid date goes back to the machine's clock.
void setToday(const QDate& date);

}  // namespace pel::text
