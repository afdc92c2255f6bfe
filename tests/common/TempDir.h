#pragma once
// A temporary folder per test that is removed afterwards (kept when PEL_KEEP_TEMP is set, for
// looking at what a failing test left behind).
#include <QString>
#include <QTemporaryDir>

namespace peltest {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // path() + "/" + name, creating the folder when asked.
    QString sub(const QString& name, bool create = false) const;

private:
    QTemporaryDir dir_;
};

// Copies a fixture folder under tests/fixtures into dest (created when missing).
bool copyFixture(const QString& fixture, const QString& dest);

}  // namespace peltest
