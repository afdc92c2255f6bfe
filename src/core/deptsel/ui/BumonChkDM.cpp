// BumonChk on the program's data module: the steps of core/deptsel/BumonChk.h, with the refusal
// and the member dialog shown here.
#include "core/deptsel/ui/BumonChkDM.h"

#include "core/deptsel/BumonChk.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/dm/SharedState.h"
#include "platform/ui/Prompt.h"

namespace pel::core {

bool selectBumon(db::Database& aaa, SharedState& st, int code, bool Bchk, int JA, QWidget* parent) {
    if (selectBumon(aaa, st, code, Bchk, JA) == BumonChoice::Selected) return true;
    ui::Prompt::show(kNotInputBumonMessage, parent);
    return false;
}

bool BumonChk(TDM& dm, int code, bool Bchk, QWidget* parent) {
    switch (chooseBumon(dm, code, Bchk)) {
    case BumonChoice::Selected:
        return true;
    case BumonChoice::NotInput:
        ui::Prompt::show(kNotInputBumonMessage, parent);
        return false;
    case BumonChoice::NeedsMembers:
        break;
    }
    Theigou heigou(dm.AAA(), dm.WWW(), dm.state(), parent);
    heigou.exec();
    return heigou.HeigouC != 1;
}

}  // namespace pel::core
