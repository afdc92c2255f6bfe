#pragma once
// バージョンアップ and リモートメンテナンス: a program is downloaded from the maker's server into
// the program folder and started. The addresses are installation settings; a downloaded program is
// started only after its SHA-256 equals the value published beside it (the address + ".sha256"),
// and only over HTTPS.
#include "platform/ui/Message.h"

#include <QString>
#include <QStringList>
#include <functional>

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

// The questions the main menu asks before each command (はい goes on).
inline const QString kAskVersionUp = QStringLiteral("バージョンアップを実行しますか。\n"
                                                    "ただし、ソフトの更新中は実行できない場合があります。");
inline const QString kAskRemoteMaintenance = QStringLiteral(
    "リモートメンテナンスが出来ます。\n"
    "①　セキュリティーの警告が出たら”許可”を選んでください。\n"
    "②　使用中のIDとパスワードを連絡してください。");

// The two commands once the user said はい (the screens: core/startup/ui/MaintenanceCommands.h).
// Done for the version-up when the updater was started and the main form must close; a failure
// is refused with the message to show.
ui::Outcome versionUp(const MaintenanceAddresses& a, const QString& programDir);
ui::Outcome remoteMaintenance(const MaintenanceAddresses& a, const QString& programDir);

}  // namespace pel::core
