/*
 * Runs a CSV write, asks before writing over an existing file, then shows the messages the write
 * hands back.
 */
#include "core/tools/ui/CsvAsk.h"

#include "platform/ui/Prompt.h"

namespace pel::core {

CsvWriteResult writeCsvAsking(const std::function<CsvWriteResult(bool overwrite)>& write, QWidget* parent) {
    CsvWriteResult r = write(false);
    if (r.exists) {
        // Any answer but yes returns an empty result before the messages are shown, so nothing is
        // written over.
        if (ui::Prompt::yesNoCancel(kAskOverwrite, parent, ui::Icon::Warning) != ui::Answer::Yes) return {};
        r = write(true);
    }
    ui::tell(r.messages, parent);
    return r;
}

}  // namespace pel::core
