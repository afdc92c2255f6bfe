#include "migration/NewYear.h"

#include "core/dm/DM.h"
#include "core/dm/DateCaptions.h"
#include "core/startup/DataPaths.h"
#include "core/startup/EditLock.h"
#include "core/startup/NewYearRecord.h"
#include "engine/Calc1.h"
#include "engine/NewYearCarry.h"
#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace pel::migration {

using core::SharedState;
using core::TDM;

QString newYearConfirmMessage() {
    return QStringLiteral("新年度更新処理を実行しますが、実行してもよろしいでしょうか？");
}
QString newYearBadPathMessage() { return QStringLiteral("データパス名に誤りがありますので、訂正してください。"); }
QString newYearExistsMessage() {
    return QStringLiteral("同名のデータフォルダが既に存在しますので、実行できません。");
}
QString newYearBadDateMessage() { return QStringLiteral("日付に誤りがあります。"); }
QString newYearFailedMessage(const QString& reason) {
    return QStringLiteral("新年度更新処理を完了できませんでした。前年度のデータは変更されていません。\n") + reason;
}

QDate newYearBoundary(const QDate& start) { return core::fiscalYearEnd(start); }

QDate nextYearStart(const QDate& start) {
    // QDate::addYears already moves 29 February to 28 February.
    return start.isValid() ? start.addYears(1) : QDate();
}

int vouchersAfter(db::Database& aaa, const QDate& boundary) {
    if (!boundary.isValid()) return 0;
    return aaa.scalar(QStringLiteral("SELECT COUNT(DISTINCT SNo) FROM denpyou1 WHERE hizuke > ?"),
                      {boundary.toString(Qt::ISODate)})
        .toInt();
}

QString newYearVouchersNote(int count) {
    if (count <= 0) return QStringLiteral("境の期日より後の日付の伝票はありません。");
    return QStringLiteral("境の期日より後の日付の伝票が %1 件あります。これらは新年度の伝票として引き継がれます。")
        .arg(count);
}

QString newYearFolder(const QString& typed, const QString& programDir) {
    const QString p = core::resolveDataPath(typed, programDir);
    return p.isEmpty() ? p : QDir::cleanPath(p);
}

namespace {

// A failure of the run: its text becomes the reason in the message.
struct RunFailed : std::runtime_error {
    explicit RunFailed(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// The files of the running program, not of the year: the database's own, the lock files, and the
// mark of the run that made this year.
bool isRuntimeFile(const QString& name) {
    return name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) ||
           name.endsWith(QLatin1String("-shm")) || name == QLatin1String(db::Database::LockFileName) ||
           name == QLatin1String(core::EditLock::FileName) || name == QLatin1String(core::kNewYearMarkFile);
}

// Every plain file at the top level of the old folder into the staging folder; the year's database
// through the online backup (read only), the others byte for byte. Any file that does not arrive
// stops the run.
void copyYear(const QString& from, const QString& to, pel::Progress* progress) {
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QFileInfoList files;
    for (const QFileInfo& fi : entries)
        if (!isRuntimeFile(fi.fileName())) files << fi;
    pel::ProgressScope scope(progress, QStringLiteral("データのコピー"), files.size());
    qint64 done = 0;
    for (const QFileInfo& fi : files) {
        if (!scope.step(done)) throw pel::Cancelled();
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.fileName() == QLatin1String(db::Database::FileName)) {
            db::Database src;
            src.openFile(fi.filePath(), db::OpenOptions{.readOnly = true});
            src.maintenance().copyFileTo(target);
        } else if (!QFile::copy(fi.filePath(), target)) {
            throw RunFailed(QStringLiteral("ファイル %1 をコピーできません。").arg(fi.fileName()));
        }
        ++done;
    }
    if (!scope.step(done)) throw pel::Cancelled();
}

// Sets NewYearMode for the department carry and puts it back to 0 however the carry ends.
class NewYearModeScope {
public:
    explicit NewYearModeScope(SharedState& st) : st_(st) { st_.NewYearMode = 1; }
    ~NewYearModeScope() { st_.NewYearMode = 0; }
    NewYearModeScope(const NewYearModeScope&) = delete;
    NewYearModeScope& operator=(const NewYearModeScope&) = delete;

private:
    SharedState& st_;
};

// Every department's balances and budgets into its opening state, then the vouchers.
void carry(TDM& dm, engine::TCalc1& calc, const NewYearRequest& rq, const QDate& start) {
    SharedState& st = dm.state();
    db::Database& aaa = dm.AAA();
    const int count = int(aaa.rowCount(QStringLiteral("BUMON")));
    if (st.BumonCount < count) st.BumonCount = count;
    {
        NewYearModeScope mode(st);
        pel::ProgressScope scope(rq.progress, QStringLiteral("部門の繰越"), st.BumonCount);
        {
            // Each department: its work journal, CreateTable(false), Calc1(期首, 期首, boundary),
            // Calc2(false), CalcB1 and the chart written back; the journal is read once for all.
            engine::NewYearCarry departments(calc, start, rq.boundary);
            for (int g = 1; g < st.BumonCount; ++g) {
                if (!scope.step(g + 1)) throw pel::Cancelled();
                st.CurBumonNo = g;
                st.CurBumonCode = QString::number(g);
                st.SeiriMode = 0;
                if (aaa.scalar(QStringLiteral("SELECT 1 FROM Mkamoku WHERE B_ID=? LIMIT 1"), {g}).isNull()) continue;
                departments.carryCurrent();
                if (rq.hook) rq.hook(NewYearStep::Department, g);
            }
        }
        calc.CalcB2(rq.boundary);
    }
    if (rq.hook) rq.hook(NewYearStep::VouchersCarried, 0);
}

// 会計期首 of the year's settings; invalid when missing.
QDate yearStart(db::Database& aaa) {
    db::Query q = aaa.query(QStringLiteral("SELECT 会計期首 FROM Head"));
    return q.next() ? q.toDate(0) : QDate();
}

void renameFolder(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw RunFailed(QStringLiteral("新年度のフォルダの名前を変えられません（%1）")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

QString proposedNewYearFolder(const QString& openPath) {
    static const QRegularExpression year(QStringLiteral("(?<![0-9])([0-9]{4})(?![0-9])"));
    QRegularExpressionMatch last;
    for (auto it = year.globalMatch(openPath); it.hasNext();) last = it.next();
    if (!last.hasMatch()) return {};
    QString next = openPath;
    next.replace(last.capturedStart(1), 4, QString::number(last.captured(1).toInt() + 1));
    return next;
}

QString checkNewYearFolder(const QString& typed, const QString& programDir, const QString& openDataFolder) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return newYearBadPathMessage();
    for (QChar c : {QChar('*'), QChar(';'), QChar('<'), QChar('>'), QChar('?')})
        if (t.contains(c)) return newYearBadPathMessage();
    const QString folder = core::canonicalFolderPath(newYearFolder(t, programDir));
    const QString open = core::canonicalFolderPath(openDataFolder);
    if (folder == QLatin1String("/") || folder.isEmpty()) return newYearBadPathMessage();
    if (QFileInfo::exists(folder)) return newYearExistsMessage();
    if (!open.isEmpty() && core::isSameOrInsideFolder(folder, open)) return newYearBadPathMessage();
    return {};
}

namespace {

// The data module on the new year, and the work settings covering it.
void switchToNewYear(TDM& dm, const QString& stored) {
    SharedState& st = dm.state();
    st.DataPathName = stored;
    dm.DataPath();
    // The data module binds the resolved folder; the year keeps the path as typed, which headM
    // and PathRec hold and the captions show.
    st.DataPathName = stored;
    const QDate newStart = yearStart(dm.AAA());
    core::setWorkPeriod(dm, newStart, newYearBoundary(newStart));
}

}  // namespace

NewYearOutcome runNewYear(TDM& dm, engine::TCalc1& calc, const NewYearRequest& rq) {
    SharedState& st = dm.state();
    const QString programDir = st.ProgramDir;
    const QString oldStored = st.DataPathName;
    const QString oldFolder = QDir::cleanPath(core::resolveDataPath(oldStored, programDir));
    auto refuse = [](const QString& m) { return NewYearOutcome{false, m, {}}; };
    db::Database& hm = dm.HM();

    // One run at a time; what a killed run left is finished or cleared before anything else.
    core::NewYearRunLock running;
    if (!running.tryAcquire(hm.folder())) return refuse(running.refusal());
    try {
        const core::NewYearRecovery left = core::recoverNewYear(hm, programDir, &running);
        if (left.kind == core::NewYearRecovery::Registered &&
            QDir::cleanPath(core::resolveDataPath(left.pending.from, programDir)) == oldFolder &&
            QDir::cleanPath(core::resolveDataPath(left.pending.to, programDir)) ==
                newYearFolder(rq.typed.trimmed(), programDir)) {
            // This very new year was finished by a run that was killed before it was registered.
            dm.closeData();
            switchToNewYear(dm, left.pending.to);
            return {true, {}, left.pending.to};
        }
    } catch (const std::exception& e) {
        return refuse(newYearFailedMessage(QString::fromUtf8(e.what())));
    }

    if (!rq.boundary.isValid()) return refuse(newYearBadDateMessage());
    if (const QString m = checkNewYearFolder(rq.typed, programDir, oldFolder); !m.isEmpty()) return refuse(m);
    const QString target = newYearFolder(rq.typed, programDir);
    const QString staging = target + QString::fromUtf8(kNewYearStagingSuffix);
    const QString stored = core::normalizeDataPath(rq.typed);

    // Nobody may write the old year while it is copied, this program's own connections included.
    dm.closeData();
    db::FolderUse use = db::FolderUse::tryExclusive(oldFolder);
    if (!use) {
        dm.DataPath();
        st.DataPathName = oldStored;
        return refuse(db::FolderUse::inUseMessage());
    }
    const core::NewYearPending pending{QUuid::createUuid().toString(QUuid::WithoutBraces), oldStored, stored,
                                       rq.typed + QStringLiteral(" 年度会計")};
    bool renamed = false;
    bool registered = false;
    try {
        // Recorded before anything is made: a kill from here on is recovered.
        core::recordNewYear(hm, pending);
        if (rq.hook) rq.hook(NewYearStep::Recorded, 0);
        // What a run that was killed before it recorded itself left behind.
        QDir(staging).removeRecursively();
        if (!core::forceDataFolder(staging))
            throw RunFailed(QStringLiteral("新年度のフォルダを作れません。"));
        core::writeNewYearMark(staging, pending.token);
        copyYear(oldFolder, staging, rq.progress);
        if (rq.hook) rq.hook(NewYearStep::Copied, 0);

        {
            // The lock of a closed year is the old year's: the new one starts open, whatever the
            // old lock table held (a lock row, or rows the lock read cannot take for one, which
            // would refuse every write of the copy). The copy is the run's own until renamed.
            db::Database copy;
            copy.open(staging, db::OpenOptions{.create = false, .pastDataLock = true});
            if (copy.tableExists(QStringLiteral("LockF"))) copy.exec(QStringLiteral("DELETE FROM LockF"));
        }
        st.DataPathName = staging + QLatin1Char('/');
        dm.DataPath();
        db::Database& aaa = dm.AAA();
        aaa.setWriteGuard({});
        const QDate start = yearStart(aaa);
        if (!start.isValid()) throw RunFailed(QStringLiteral("会計期首が読めません。"));
        carry(dm, calc, rq, start);
        aaa.exec(QStringLiteral("UPDATE Head SET 会計期首=?"), {nextYearStart(start)});
        dm.closeData();

        if (rq.hook) rq.hook(NewYearStep::BeforeRename, 0);
        renameFolder(staging, target);
        renamed = true;
        if (rq.hook) rq.hook(NewYearStep::AfterRename, 0);

        // headM.PathName1, the PathRec row and the end of the record in one transaction.
        core::registerNewYear(hm, pending);
        registered = true;
        QFile::remove(target + QLatin1Char('/') + QLatin1String(core::kNewYearMarkFile));
        if (rq.hook) rq.hook(NewYearStep::Registered, 0);
    } catch (const std::exception& e) {
        if (!registered) {
            st.NewYearMode = 0;
            dm.closeData();
            QDir(staging).removeRecursively();
            if (renamed) QDir(target).removeRecursively();
            try {
                core::clearNewYear(hm);
            } catch (const std::exception&) {
                // The next start clears it: the staging folder is gone already.
            }
            use.release();
            st.DataPathName = oldStored;
            try {
                dm.DataPath();
            } catch (const std::exception&) {
                // The main menu opens the data folder again and reports it there.
            }
            st.DataPathName = oldStored;
            return refuse(newYearFailedMessage(QString::fromUtf8(e.what())));
        }
        // Registered: the new year is complete, whatever failed after that.
    }
    use.release();
    dm.closeData();
    switchToNewYear(dm, stored);
    return {true, {}, stored};
}

}  // namespace pel::migration
