/*
 * Holds one process-wide opener, built on first use, that openDocument calls; setDocumentOpener
 * swaps it and returns the old one, an empty opener restoring the shell's.
 */
#include "controls/DocumentOpener.h"

#include "platform/shell/Shell.h"

namespace pel::controls {
namespace {
DocumentOpener desktop() {
    return [](const QString& target) { return shell::OpenDocument(target); };
}
DocumentOpener& current() {
    static DocumentOpener o = desktop();
    return o;
}
}  // namespace

bool openDocument(const QString& target) { return current()(target); }

DocumentOpener setDocumentOpener(DocumentOpener opener) {
    DocumentOpener prev = current();
    current() = opener ? std::move(opener) : desktop();
    return prev;
}

}  // namespace pel::controls
