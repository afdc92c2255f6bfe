#pragma once

namespace pel::books {

// Connects the trial balance's 補助科目集計, 摘要名集計 and 賃金管理 to their screens.
void registerBookScreens();

}  // namespace pel::books
