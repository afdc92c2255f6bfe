/*
 * Runs the data-folder acceptance as a conversation with the clerk. takeDataPath decides, and each
 * question it raises is asked here. The answer goes into DataPathAnswers, and the decision is
 * taken again with it. selectRegisteredPath only shows the register's refusal message, when one
 * comes back.
 */
#include "core/startup/ui/DataFolderAsk.h"

#include "platform/ui/Prompt.h"

namespace pel::core {

bool acceptDataPath(const QString& typed, db::Database& hm, SharedState& st, QWidget* parent, bool* reload) {
    using Kind = DataPathOutcome::Kind;
    DataPathAnswers answers;
    // Each pass repeats the whole decision with the answers gathered so far. Only はい to a question
    // loops, so every other outcome ends the loop on its first arrival below.
    for (;;) {
        const DataPathOutcome o = takeDataPath(typed, hm, st, answers);
        bool refusedAloud = false;
        switch (o.kind) {
        case Kind::Accepted:
        case Kind::RefusedSilently:
            break;
        case Kind::Refused:
            ui::Prompt::show(o.message, parent);
            refusedAloud = true;
            break;
        case Kind::AskUpgrade:
            if (ui::Prompt::yesNo(kAskUpgradeData, parent, ui::Icon::Warning)) {
                answers.upgrade = true;
                continue;
            }
            break;
        case Kind::AskCreate:
            switch (ui::Prompt::yesNoCancel(kAskCreateDataFolder, parent, ui::Icon::Warning)) {
            case ui::Answer::Yes:
                answers.create = true;
                continue;
            case ui::Answer::No:
                // いいえ gives up the new folder: the field shows the stored path again.
                refusedAloud = true;
                break;
            default:
                // キャンセル goes back to the path as typed, to be mended.
                break;
            }
            break;
        }
        // Reached on every outcome but a はい. For example, Refused returns false with *reload true,
        // and Accepted returns true with *reload false.
        if (reload) *reload = refusedAloud;
        return o.kind == Kind::Accepted;
    }
}

int selectRegisteredPath(const QString& path, db::Database& hm, SharedState& st, QWidget* parent) {
    QString message;
    const int r = takeRegisteredPath(path, hm, st, &message);
    if (!message.isEmpty()) ui::Prompt::show(message, parent);
    return r;
}

}  // namespace pel::core
