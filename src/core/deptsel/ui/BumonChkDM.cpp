// BumonChk on the program's data module (kept apart from the plain steps, which tests reach
// without one).
#include "core/deptsel/BumonChk.h"

#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/dm/SharedState.h"

namespace pel::core {

bool BumonChk(TDM& dm, int code, bool Bchk, QWidget* parent) {
    SharedState& st = dm.state();
    if (!selectBumon(dm.AAA(), st, code, Bchk, dm.JA, parent)) return false;
    refreshWorkHead(dm.AAA(), dm.WWW(), st);
    // The copy gives the work head the year's 会計期首 (and dates where it had none).
    dm.forgetPeriod();
    if (st.InputBumon == 0 && dm.heigouShow != 1) {
        Theigou heigou(dm.AAA(), dm.WWW(), st, parent);
        heigou.exec();
        return heigou.HeigouC != 1;
    }
    return true;
}

}  // namespace pel::core
