#pragma once
// バージョンアップ and リモートメンテナンス: a program is downloaded from the maker's server into
// the program folder and started. The addresses are installation settings; a downloaded program is
// started only after its SHA-256 equals the value published beside it (the address + ".sha256"),
// and only over HTTPS.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace pel::core {

struct MaintenanceServices {
    std::function<bool(const QString& url, const QString& file)> download;
    std::function<QString(const QString& file)> sha256OfFile;  // lower-case hex, empty on failure
    std::function<bool(const QString& program, const QStringList& args)> start;
};

// The shell layer's services (download, digest, start a detached program).
MaintenanceServices defaultMaintenanceServices();
// Tests replace them; an empty struct puts the defaults back.
void setMaintenanceServices(const MaintenanceServices& s);
MaintenanceServices& maintenanceServices();

// Downloads `url` into `file`, fetches the published digest and compares. On a mismatch the file
// is removed. False on any failure.
bool downloadVerified(const QString& url, const QString& file);

struct MaintenanceAddresses {
    QString updaterUrl;      // the updater program
    QString programFileUrl;  // the edition's program file, handed to the updater
    QString remoteUrl;       // the remote-support client
};

// The two commands. True when the updater was started and the main form must close.
bool runVersionUp(const MaintenanceAddresses& a, const QString& programDir, QWidget* parent);
void runRemoteMaintenance(const MaintenanceAddresses& a, const QString& programDir,
                          QWidget* parent);

}  // namespace pel::core
