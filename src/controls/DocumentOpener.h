#pragma once
// The one place where the controls hand a document or an address to the desktop's default
// handler (help pages, exported spreadsheets). Tests replace the handler so that nothing starts.
#include <QString>
#include <functional>

namespace pel::controls {

using DocumentOpener = std::function<bool(const QString& target)>;

// Opens target with the installed handler (by default the desktop's); true on success.
bool openDocument(const QString& target);

// Installs a handler (an empty one restores the desktop's); returns the previous one.
DocumentOpener setDocumentOpener(DocumentOpener opener);

// Installs a handler for the lifetime of the guard.
class ScopedDocumentOpener {
public:
    explicit ScopedDocumentOpener(DocumentOpener opener) : prev_(setDocumentOpener(std::move(opener))) {}
    ~ScopedDocumentOpener() { setDocumentOpener(prev_); }
    ScopedDocumentOpener(const ScopedDocumentOpener&) = delete;
    ScopedDocumentOpener& operator=(const ScopedDocumentOpener&) = delete;

private:
    DocumentOpener prev_;
};

}  // namespace pel::controls
