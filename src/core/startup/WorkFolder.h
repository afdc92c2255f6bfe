#pragma once
// Which work folder a running program uses. Its scratch (the work chart, the cash book's rows,
// the print tables, the last period run's tables) is rebuilt and read by that program alone: two
// programs started from one program folder must never fill each other's. The work folder
// "WKData" is held by the program that uses it, by an open-file-description lock on its
// "work.lck" that goes with the process; a program that finds it held takes the first of
// "WKData2", "WKData3" … that no running program holds, making it when missing (the opening of
// the data folder then gives it the work tables, as it does "WKData"). A folder this account
// cannot write (made by another account of a shared program folder) is passed over the same way.
//
// A folder that a program left when it ended or was killed is taken up by the next program as it
// is: whatever that run left, exactly as "WKData" after a start.
//
// Besides scratch, a work folder keeps the lasting tables every year shares: the description
// dictionary, the entry templates and the learning lists. Every program reads them where it
// reads its scratch; their home is "WKData". A program on another work folder starts from a
// copy of them, taken once its tables are made. What a clerk registers there lasts: at the next
// start of a program (on that folder, or on any other while no program holds that one) it is
// carried back into "WKData" row by row, beside what other programs registered meanwhile, never
// over it; the copy is then taken again. A program that closes carries its own back itself, as it
// ends. A template two programs changed each its own way is kept twice, the one carried later
// under a free code, and the program that registered that one is told: as it ends, or (when it
// ended without closing) the next program on its folder, at the start.
#include "platform/ui/Message.h"

#include <QString>

#include <utility>

namespace pel::db {
class Database;
}

namespace pel::core {

// What the start tells of a template two programs changed each its own way. %1 the template's
// code, %2 its name, %3 the free code it was registered under.
inline const QString kMsgTemplateKeptUnder = QStringLiteral(
    "仕訳の雛型【%1】は二つのプログラムで別々に変更されていましたので、一方の「%2」を登録コード【%3】で登録しました。");
inline const QString kMsgTemplateNotKept = QStringLiteral(
    "仕訳の雛型【%1】は二つのプログラムで別々に変更されていましたが、空いている登録コードがありませんので、一方の「%2」は登録されていません。");
inline const QString kMsgTemplateNotDeleted = QStringLiteral(
    "仕訳の雛型【%1】「%2」は一方のプログラムで削除され、もう一方のプログラムで変更されていましたので、削除していません。");

class WorkFolderHold {
public:
    static constexpr const char* FileName = "work.lck";
    // How many work folders are tried; beyond them the program shares "WKData" as if there were
    // no locks at all.
    static constexpr int MaxFolders = 99;

    WorkFolderHold() = default;
    ~WorkFolderHold() { release(); }
    WorkFolderHold(WorkFolderHold&& o) noexcept
        : fd_(std::exchange(o.fd_, -1)), folder_(std::move(o.folder_)), programDir_(std::move(o.programDir_)),
          lastingCopied_(o.lastingCopied_) {}
    WorkFolderHold& operator=(WorkFolderHold&&) = delete;
    WorkFolderHold(const WorkFolderHold&) = delete;
    WorkFolderHold& operator=(const WorkFolderHold&) = delete;

    // The work folder of this program under `programDir` (with a trailing "/"), taken on the
    // first call and kept from then on. A program folder where no lock can be kept (read-only,
    // a file system without locks) gives "WKData" unheld.
    QString take(const QString& programDir);
    bool held() const { return fd_ >= 0; }
    void release();
    // True when the folder taken is "WKData" itself.
    bool primary() const;

    // Once per take (later calls do nothing), `www` being the work folder's database with its
    // tables made: first every other work folder that no running program holds carries what its
    // last program changed in the lasting tables back into "WKData"; then, on a folder other than
    // "WKData", what this folder's last program changed is carried back too, and its lasting
    // tables become those of "WKData" (with what the other folders brought). Each folder's
    // carrying is one transaction, written only where there is something to carry. notes gets
    // what the clerk is to read of a template not kept as it was registered. Raises
    // pel::db::DbError.
    void copyLastingTables(db::Database& www, ui::Messages& notes);

    // At the end of a program on a folder other than "WKData", while it still holds its folder:
    // what it changed in the lasting tables is carried back into "WKData" (and its folder takes
    // them as they then are), so that what the carrying says of a template of its own (kept under
    // another code, or not kept) goes to notes of this program, which registered it, and to no
    // other program. Nothing on "WKData", before copyLastingTables, or once the folder is given
    // up. One transaction: a carrying that cannot be made (raises pel::db::DbError) is left to the
    // next start, as that of a program that ended without closing.
    void carryBack(db::Database& www, ui::Messages& notes);

    // Beside a work folder's tables: the lasting tables as the folder last took them from
    // "WKData" (or last carried them back), in a folder of their own.
    static constexpr const char* LastSharedFolder = "LastShared";

    // The name of the n-th work folder: "WKData", "WKData2", "WKData3" …
    static QString folderName(int n);

private:
    // Carries the changes of the lasting tables of otherFolder (this program's own folder when
    // empty) into sharedFolder's ("WKData"; this program's own when empty); see the .cpp.
    void shareLasting(db::Database& www, const QString& sharedFolder, const QString& otherFolder, ui::Messages& notes);

    int fd_ = -1;
    QString folder_;
    QString programDir_;
    bool lastingCopied_ = false;
};

}  // namespace pel::core
