#include "core/startup/ui/EditScreenLock.h"

#include "core/startup/EditLock.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QDir>
#include <QEvent>
#include <QMultiHash>
#include <QWidget>

#include <utility>

namespace pel::core {

namespace {

class EditLockHolder;

// The holds this program's screens keep, by folder.
QMultiHash<QString, EditLockHolder*>& holders() {
    static QMultiHash<QString, EditLockHolder*> h;
    return h;
}

QString folderKey(const QString& folder) { return QDir::cleanPath(folder); }

// Holds the lock as a child of the screen: given up when the screen closes or goes.
class EditLockHolder : public QObject {
public:
    EditLockHolder(QWidget* screen, EditLock lock, const QString& folder)
        : QObject(screen), lock_(std::move(lock)), key_(folderKey(folder)) {
        screen->installEventFilter(this);
        holders().insert(key_, this);
    }
    ~EditLockHolder() override { holders().remove(key_, this); }
    EditLock& lock() { return lock_; }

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
    QString key_;
};

}  // namespace

bool takeEditLock(EditLock& lock, const QString& folder, EditHold hold, QWidget* parent) {
    if (lock.tryAcquire(folder, hold)) return true;
    ui::Prompt::show(lock.refusal(), parent);
    return false;
}

bool holdEditLock(QWidget* screen, const db::Database& aaa, EditHold hold) {
    EditLock lock;
    if (!takeEditLock(lock, aaa.folder(), hold, screen ? screen->parentWidget() : nullptr)) return false;
    new EditLockHolder(screen, std::move(lock), aaa.folder());
    return true;
}

SoleEditHold::SoleEditHold(SoleEditHold&& o) noexcept
    : own_(std::move(o.own_)), upgraded_(std::exchange(o.upgraded_, nullptr)), granted_(std::exchange(o.granted_, false)) {}

SoleEditHold::~SoleEditHold() {
    if (upgraded_) upgraded_->downgrade();
}

SoleEditHold holdYearAlone(const db::Database& aaa, QWidget* parent) {
    SoleEditHold out;
    QList<EditLockHolder*> mine;
    for (EditLockHolder* h : holders().values(folderKey(aaa.folder())))
        if (h->lock().held()) mine << h;
    if (mine.isEmpty()) {
        out.granted_ = takeEditLock(out.own_, aaa.folder(), EditHold::Exclusive, parent);
        return out;
    }
    EditLock& held = mine.first()->lock();
    if (held.hold() == EditHold::Exclusive) {
        out.granted_ = true;
        return out;
    }
    // Two screens of this program sharing the year count as two clerks.
    if (mine.size() == 1 && held.tryUpgrade()) {
        out.upgraded_ = &held;
        out.granted_ = true;
        return out;
    }
    ui::Prompt::show(kInUseForEditingMessage, parent);
    return out;
}

bool checkEditLockFree(const db::Database& aaa, QWidget* parent) {
    if (EditLock::isFree(aaa.folder())) return true;
    ui::Prompt::show(kInUseForEditingMessage, parent);
    return false;
}

}  // namespace pel::core
