#include "core/dm/DM.h"

#include "core/dm/TaxConstants.h"

#include <QDir>

#include <stdexcept>

namespace pel::core {

namespace {
TDM* g_dm = nullptr;
}

struct TDM::Impl {};

TDM::TDM(const QString& programDir) : d_(std::make_unique<Impl>())
{
    // DMCreate: the lock state unknown, the 2019 rate change date, the program folder.
    state_.LockFlg = -1;
    state_.TaxChangeDate = QDate(2019, 10, 1);
    QString dir = programDir.isEmpty() ? QDir::currentPath() : programDir;
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    state_.ProgramDir = dir;
    state_.Flg999Out = true;
    state_.KamokuCodeLen = 5;
    state_.SumForwardFlg = false;
    state_.NewYearMode = 0;
    state_.StartAbort = false;
}

TDM::~TDM()
{
    if (g_dm == this) g_dm = nullptr;
}

void TDM::ConstInitil2(const QDate& Ddate)
{
    applyTaxFactors(state_, Ddate);
}

TDM& DM()
{
    if (!g_dm) throw std::logic_error("no data module installed");
    return *g_dm;
}

bool hasDM()
{
    return g_dm != nullptr;
}

TDM* installDM(TDM* dm)
{
    TDM* previous = g_dm;
    g_dm = dm;
    return previous;
}

ScopedDM::ScopedDM(const QString& programDir)
    : dm_(std::make_unique<TDM>(programDir)), previous_(installDM(dm_.get()))
{
}

ScopedDM::~ScopedDM()
{
    installDM(previous_);
}

}  // namespace pel::core
