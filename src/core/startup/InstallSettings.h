#pragma once
// Installation settings that are not part of headM's fixed layout: the login's master code and
// default user password, the digests of the user and view-only passwords, and the addresses of
// the maker's web server. One row per name in the program folder's table "PelSettings"; the
// installer (pelmora-setup) writes the initial values through installDefaultSettings().
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::core {

namespace setting {
inline constexpr const char* MasterCodeDigest = "MasterCodeDigest";
inline constexpr const char* DefaultUserPassword = "DefaultUserPassword";
inline constexpr const char* UserPasswordDigest = "UserPasswordDigest";
inline constexpr const char* ViewPasswordDigest = "ViewPasswordDigest";
inline constexpr const char* HomePageUrl = "HomePageUrl";
inline constexpr const char* NewsUrl = "NewsUrl";
inline constexpr const char* UpdaterUrl = "UpdaterUrl";
inline constexpr const char* ProgramFileUrl = "ProgramFileUrl";
inline constexpr const char* RemoteSupportUrl = "RemoteSupportUrl";
// The digest of the stored headM.PM5 value that sends the user password back to the default.
inline constexpr const char* UserPasswordResetDigest = "UserPasswordResetDigest";
}  // namespace setting

inline constexpr const char* kSettingsTable = "PelSettings";

// Creates the table when missing.
void ensureSettingsTable(db::Database& hm);
// Empty when the setting (or the table) is missing.
QString readSetting(db::Database& hm, const QString& name);
void writeSetting(db::Database& hm, const QString& name, const QString& value);

struct InstallValues {
    QString masterCode;        // stored only as its digest
    QString defaultPassword;   // shown pre-filled in the login prompt
    QString homePageUrl, newsUrl, updaterUrl, programFileUrl, remoteSupportUrl;
};

// Writes the installation's values; a value already present is kept (a re-install does not undo
// what the user changed), except that an empty setting is filled.
void installDefaultSettings(db::Database& hm, const InstallValues& v);

// Sets the passwords of the login from the numbers typed on the year-settings screen: the user
// password as four digits, the view-only password as five, stored as digests. Zero clears the
// user password (the default password then stands again) and sets the view-only password to
// "00000". The headM number columns PM5 and PM4 are left 0.
void setUserPassword(db::Database& hm, qint64 number);
void setViewPassword(db::Database& hm, qint64 number);

// True when headM.PM5 holds the reset value of the installation (kept only as a digest in the
// program settings; no reset when none is set).
bool userPasswordResetRequested(db::Database& hm);

}  // namespace pel::core

namespace pel::core {
// The installer's step: opens the settings database of programFolder and writes the values
// (installDefaultSettings). Raises pel::db::DbError.
void installProgramSettings(const QString& programFolder, const InstallValues& v);
}  // namespace pel::core
