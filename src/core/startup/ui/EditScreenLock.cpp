#include "core/startup/ui/EditScreenLock.h"

#include "core/startup/EditLock.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QEvent>
#include <QWidget>

namespace pel::core {

namespace {

// Holds the lock as a child of the screen: given up when the screen closes or goes.
class EditLockHolder : public QObject {
public:
    EditLockHolder(QWidget* screen, EditLock lock) : QObject(screen), lock_(std::move(lock)) {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A hide the window system sends (minimising) keeps the lock; the program's own hide
        // (close, accept, reject) gives it up.
        if (watched == parent() && e->type() == QEvent::Hide && !e->spontaneous() && lock_.held()) {
            lock_.release();
            deleteLater();
        }
        return false;
    }

private:
    EditLock lock_;
};

}  // namespace

bool takeEditLock(EditLock& lock, const QString& folder, EditHold hold, QWidget* parent) {
    if (lock.tryAcquire(folder, hold)) return true;
    ui::Prompt::show(kInUseForEditingMessage, parent);
    return false;
}

bool holdEditLock(QWidget* screen, const db::Database& aaa, EditHold hold) {
    EditLock lock;
    if (!takeEditLock(lock, aaa.folder(), hold, screen ? screen->parentWidget() : nullptr)) return false;
    new EditLockHolder(screen, std::move(lock));
    return true;
}

bool checkEditLockFree(const db::Database& aaa, QWidget* parent) {
    if (EditLock::isFree(aaa.folder())) return true;
    ui::Prompt::show(kInUseForEditingMessage, parent);
    return false;
}

}  // namespace pel::core
