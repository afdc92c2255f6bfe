#include "core/startup/ui/U_main.h"

#include "controls/TLibXGrid.h"
#include "core/dm/Apportion.h"
#include "core/dm/DM.h"
#include "core/schema/DBIsamVup.h"
#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "core/startup/DataPaths.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/Maintenance.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/Today.h"
#include "core/startup/ui/U_DataPath.h"
#include "core/startup/ui/U_Lock.h"
#include "core/startup/ui/U_PathRec.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/startup/NewYearRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QDesktopServices>
#include <QUrl>

#include <optional>

#include <sqlite3.h>
#include <unistd.h>

namespace pel::core {
namespace {

const QString kOlderProgram =
    QStringLiteral("データのバージョンが異なるので、このソフトでは実行できませんので、終了します。");
const QString kOpenFailed = QStringLiteral("問題が発生していますので、システムを終了します。　");
const QString kReadOnlyOpened = QStringLiteral("データフォルダ【%1】は読み取り専用のため、参照のみで開きます。");
const QString kReadOnlyRefused = QStringLiteral("%1は読み取り専用のため開けません。");
const QString kNewYearNotMade =
    QStringLiteral("前回の新年度更新処理は途中で終了したため、新年度【%1】は作成されていません。\n"
                   "もう一度、新年度更新処理を実行してください。");
const QString kDepartmentsChanged =
    QStringLiteral("部門の一覧が他のユーザーによって変更されていましたので、読み直しました。部門を確かめてから、もう一度実行してください。");
// Whether this account can write the year's file at all: SQLite opens a file it may not write
// read-only, and a write also makes its rollback journal beside the file. False on a read-only
// medium or share and in another account's folder.
bool fileWritable(const db::Database& d) {
    if (!d.handle() || sqlite3_db_readonly(d.handle(), "main") == 1) return false;
    return ::access(QFile::encodeName(d.folder()).constData(), W_OK | X_OK) == 0;
}
// Whether this account can make and write files in the folder (and write its tables' file).
bool folderWritable(const QString& folder) {
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) return false;
    const QByteArray file = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(db::Database::FileName)));
    return ::access(file.constData(), F_OK) != 0 || ::access(file.constData(), W_OK) == 0;
}
}  // namespace

Tmain::Tmain(TDM& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    buildUi();
    // FormCreate
    dm_.state().CurBumonNo = -1;
    PageControl1->setCurrentIndex(1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    setWindowTitle(QStringLiteral("ミルテ"));
    // A write that met a lock another program took: the year is locked for every screen from
    // now on (they read LockFlg), and the menu shows it once the write is over.
    setLockMetListener([this](db::Database& year) {
        if (&year != &dm_.AAA()) return;
        dm_.state().LockFlg = 1;
        QTimer::singleShot(0, this, [this] { applyLockState(); });
    });
}

Tmain::~Tmain() {
    setLockMetListener({});
    carryLastingBack(nullptr);
    if (BumonTB) {
        DBGrid1->setDataset(nullptr);
        BumonTB->close();
    }
}

QPushButton* Tmain::commandButton(const QString& id) const { return buttons_.value(id); }

QString Tmain::setting(const char* name) {
    try {
        return readSetting(dm_.HM(), QString::fromLatin1(name));
    } catch (const db::DbError&) {
        return {};
    }
}

void Tmain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!started_) QTimer::singleShot(0, this, [this] { startSequence(); });
}

void Tmain::changeEvent(QEvent* e) { QMainWindow::changeEvent(e); }

void Tmain::abortStart() {
    dm_.state().StartAbort = true;
    close();
}

// ---------------------------------------------------------------------------------------------
// Start sequence

void Tmain::startSequence() {
    if (started_) return;
    started_ = true;
    SharedState& st = dm_.state();
    if (st.StartAbort) return;
    st.EditionCode = QString::fromLatin1(kEditionCode);
    db::Database& hm = dm_.HM();

    // Without its settings table the program folder cannot even check a password, so this test
    // comes before the login.
    if (!hm.tableExists(QStringLiteral("headM"))) {
        ui::Prompt::show(QStringLiteral("実行できる環境ではありませんので、終了します。"), this);
        abortStart();
        return;
    }
    try {
        if (!PassChk.StartInt(hm, st, this)) {
            abortStart();
            return;
        }
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        abortStart();
        return;
    }
    L3->setText(QStringLiteral("最新更新日2024年10月03日"));

    // The program file must carry the edition's name in the program folder.
    if (!QFileInfo(QDir(st.ProgramDir).filePath(st.EditionCode)).isFile()) {
        ui::Prompt::show(QStringLiteral("実行プログラムのファイル名が変更されているために実行できません。"), this);
        abortStart();
        return;
    }
    if (schema::TDBIsamVup::IsOlderFormat(hm, QStringLiteral("headM"))) {
        ui::Prompt::show(kOlderProgram, this);
        abortStart();
        return;
    }
    QString path;
    bool newYearRegistered = false;
    try {
        ui::tellAsItGoes(this, [&](ui::Messages& notes) { schema::MkheadM(hm, notes); });
        // A new-year run that was killed: its finished year is registered (and opened below),
        // its staging folder removed.
        try {
            const NewYearRecovery left = recoverNewYear(hm, st.ProgramDir);
            newYearRegistered = left.kind == NewYearRecovery::Registered;
            // A run ended before its new year was whole: the clerk must learn that there is none.
            if (left.kind == NewYearRecovery::Cleared)
                ui::Prompt::show(kNewYearNotMade.arg(left.pending.to), this);
        } catch (const db::DbError& e) {
            // The record stays for the next start; this one opens the year the settings name.
            ui::Prompt::error(e.message(), this);
        }
        const auto rows =
            hm.rows(QStringLiteral("SELECT PM12, PathName1, \"法人名\" FROM headM LIMIT 1"));
        st.KengenChk = 0;
        st.StartBumon = rows.isEmpty() ? 0 : rows[0][0].toInt();
        path = rows.isEmpty() ? QString() : rows[0][1].toString();
        if (!rows.isEmpty() && st.HoujinMei.isEmpty()) st.HoujinMei = rows[0][2].toString();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        abortStart();
        return;
    }
    L1->setText(st.HoujinMei);
    // A view-only login writes nothing into the program folder from here on.
    if (st.MirudakeFlg == 1) hm.setReadOnly(true);

    st.DataPathName = normalizeDataPath(path);
    const QString folder = resolveDataPath(st.DataPathName, st.ProgramDir);
    if (st.DataPathName.isEmpty() || !QFileInfo(folder).isDir()) {
        TDataPath dlg(hm, st, this);
        dlg.exec();
        if (!dlg.accepted()) {  // left by the window's close: nothing to open
            abortStart();
            return;
        }
        PageControl1->blockSignals(true);
        PageControl1->setCurrentIndex(0);
        PageControl1->blockSignals(false);
    }
    if (!OpenDataFolder()) return;
    if (newYearRegistered) refreshWorkHeadDates(false);
    PageControl1Change();
}

void Tmain::applyViewOnly() {
    const bool viewOnly = dm_.state().MirudakeFlg == 1 || dataReadOnly_;
    for (const auto& c : menuCommands())
        if (c.viewOnlyDisabled || c.writesYear)
            buttons_.value(c.id)->setEnabled(!((viewOnly && c.viewOnlyDisabled) || (dataReadOnly_ && c.writesYear)));
}

// ---------------------------------------------------------------------------------------------
// Opening the data folder

bool Tmain::OpenDataFolder() {
    SharedState& st = dm_.state();
    DBGrid1->setEnabled(false);
    // "WKData", unless another running program from this program folder holds it.
    st.WorkPath = workFolder_.take(st.ProgramDir);
    const QString folder = resolveDataPath(st.DataPathName, st.ProgramDir);
    // Every total and print writes the work folder: a program folder on a read-only medium (no
    // work folder of its own can be made) is named, before anything of the year is opened.
    if (const QString obstacle = readOnlyObstacle(false); !obstacle.isEmpty()) {
        ui::Prompt::show(kReadOnlyRefused.arg(obstacle), this);
        dm_.state().StartAbort = true;
        close();
        return false;
    }
    try {
        forceDataFolder(folder);
        // The data module binds the resolved folder; the menu keeps the path as stored (it is
        // shown in the captions and written back to the settings).
        const QString stored = st.DataPathName;
        if (BumonTB) BumonTB->close();
        dm_.DataPath();
        st.DataPathName = stored;
    } catch (const db::DbError& e) {
        if (auto reopened = repairDamagedStart(e)) return *reopened;
        // A work folder the program cannot write (a program folder on a read-only medium) is
        // named for what it is.
        if (const QString obstacle = readOnlyObstacle(false); !obstacle.isEmpty()) {
            ui::Prompt::show(kReadOnlyRefused.arg(obstacle), this);
            dm_.state().StartAbort = true;
            close();
            return false;
        }
        ui::Prompt::error(e.message(), this);
        ui::Prompt::show(kOpenFailed, this);
        close();
        return false;
    }
    db::Database& aaa = dm_.AAA();
    db::Database& www = dm_.WWW();
    aaa.setWriteGuard({});
    // A folder this account cannot write (a read-only share or medium, another account's folder)
    // opens as a view-only login opens it: read-only, its writing commands disabled, and the user
    // told which folder and why. Without it every write of the opening would fail.
    dataReadOnly_ = st.MirudakeFlg != 1 && !fileWritable(aaa);
    if (dataReadOnly_) aaa.setReadOnly(true);

    // Tables of the older format: upgraded only with the user's consent. A locked year takes no
    // upgrade (every write of it is refused): it opens as it is, read-only like any locked year,
    // without the question.
    bool older = false;
    try {
        older = schema::TDBIsamVup::IsOlderFormat(aaa, QStringLiteral("kamoku")) && !readLock(aaa).locked;
    } catch (const db::DbError& e) {
        if (auto reopened = repairDamagedStart(e)) return *reopened;
        ui::Prompt::error(e.message(), this);
        ui::Prompt::show(kOpenFailed, this);
        dm_.state().StartAbort = true;
        close();
        return false;
    }
    if (older) {
        ui::Prompt::show(QStringLiteral("このデータはバージョンが異なるので、実行できません。終了します。"), this);
        if (!ui::Prompt::yesNo(QStringLiteral("新しいバージョンへデータ変更してもよいでしょうか。"), this,
                               ui::Icon::Warning)) {
            try {
                if (st.MirudakeFlg != 1)
                    dm_.HM().exec(QStringLiteral("UPDATE headM SET PathName1 = ''"));
            } catch (const db::DbError&) {
            }
            ui::Prompt::show(kOlderProgram, this);
            dm_.state().StartAbort = true;
            close();
            return false;
        }
        try {
            ui::tellAsItGoes(this, [&](ui::Messages& notes) {
                schema::TDBIsamVup::DBIsamVUP2(aaa, st.WorkPath, notes);
            });
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), this);
            ui::Prompt::show(kOpenFailed, this);
            dm_.state().StartAbort = true;
            close();
            return false;
        }
    }

    try {
        try {
            ui::tellAsItGoes(this, [&](ui::Messages& notes) { schema::MkTableA(aaa, notes); });
        } catch (...) {
            // Creation and upgrade failures leave the table as it was; the opening goes on.
        }
        // The year's settings; an empty year starts on April 1 of this fiscal year.
        auto head = aaa.rows(QStringLiteral(
            "SELECT rowid, \"会計期首\", PM1, PM2 FROM head LIMIT 1"));
        if (head.isEmpty() || head[0][1].toString().isEmpty()) {
            const int y = fiscalYearOf(today());
            const QDate from(y, 4, 1);
            const QDate to(y + 1, 3, 31);
            const QVariantList v{from.toString(Qt::ISODate), from.toString(Qt::ISODate),
                                 to.toString(Qt::ISODate), 1, 1};
            if (head.isEmpty())
                aaa.exec(QStringLiteral("INSERT INTO head (\"会計期首\", \"自期日\", \"至期日\", PM1, PM2) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         v);
            else
                aaa.exec(QStringLiteral("UPDATE head SET \"会計期首\" = ?, \"自期日\" = ?, \"至期日\" = ?, "
                                        "PM1 = ?, PM2 = ? WHERE rowid = ?"),
                         QVariantList(v) << head[0][0]);
            head = aaa.rows(QStringLiteral("SELECT rowid, \"会計期首\", PM1, PM2 FROM head LIMIT 1"));
        }
        st.HeadPM1 = head[0][2].toInt();
        st.WarekiFlg = head[0][3].toInt();
        st.KisyuDate = QDate::fromString(head[0][1].toString(), Qt::ISODate);

        forceDataFolder(st.WorkPath);
        ui::tellAsItGoes(this, [&](ui::Messages& notes) { schema::MkTableW(www, aaa, notes); });
        // A second program's own work folder starts from the dictionary and templates of "WKData".
        ui::tellAsItGoes(this, [&](ui::Messages& notes) { workFolder_.copyLastingTables(www, notes); });

        // Department list: department 0 is the level-0 row, input departments are members of
        // the total chosen first.
        // Only marks that differ are written: every statement that writes gives the year a new
        // change mark, and a login that changed nothing must leave the year exactly as it was
        // (another clerk's totals of it stay current).
        // A locked year keeps its marks as stored: the lock refuses the write, and the marks
        // are only read below.
        if (st.MirudakeFlg != 1 && !aaa.isReadOnly() && !readLock(aaa).locked) {
            const bool f4 = aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE code = 0 AND F4 IS NOT 0")).toInt() > 0;
            const bool f11 = aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE F1 = 1 AND F11 IS NOT 1")).toInt() > 0;
            if (f4 || f11) {
                db::Transaction t(aaa);
                if (f4) aaa.exec(QStringLiteral("UPDATE BUMON SET F4 = 0 WHERE code = 0 AND F4 IS NOT 0"));
                if (f11) aaa.exec(QStringLiteral("UPDATE BUMON SET F11 = 1 WHERE F1 = 1 AND F11 IS NOT 1"));
                t.commit();
            }
        }
        st.BumonF1.fill(0);
        st.BumonF2.fill(0);
        const auto bumon = aaa.rows(QStringLiteral("SELECT F1, F2 FROM BUMON ORDER BY code"));
        for (int i = 0; i < bumon.size() && i < kBumonSlots; ++i) {
            st.BumonF1[i] = bumon[i][0].toInt();
            st.BumonF2[i] = bumon[i][1].toInt();
        }
        reloadBumonList();
        locateBumon(st.StartBumon);
        if (PageControl1->currentIndex() == 1) DBGrid1->setFocus();

        st.CurBumonNo = -1;
        dm_.ConstInitil();
        const QString caption = QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】");
        setWindowTitle(caption);
        LabelPath->setText(caption);
    } catch (const std::exception& e) {
        if (auto reopened = repairDamagedStart(e)) return *reopened;
        // A read-only year that still needs a write to open (an empty year's settings), or a work
        // folder the program cannot write, is refused naming the folder that stands in the way.
        const QString obstacle = readOnlyObstacle(dataReadOnly_);
        ui::Prompt::show(obstacle.isEmpty() ? kOpenFailed : kReadOnlyRefused.arg(obstacle), this);
        dm_.state().StartAbort = true;
        close();
        return false;
    }
    DBGrid1->setEnabled(true);
    try {
        if (dm_.anbunrituhenkou()) ui::Prompt::show(kRatiosPerMilleMessage, this);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    applyLockState();
    // A view-only login reads the data folder and writes nothing into it from here on.
    if (st.MirudakeFlg == 1) aaa.setReadOnly(true);
    applyViewOnly();
    dataOpen_ = true;
    if (dataReadOnly_) ui::Prompt::show(kReadOnlyOpened.arg(QDir::toNativeSeparators(folder)), this);
    return true;
}

QString Tmain::readOnlyObstacle(bool dataReadOnly) const {
    const SharedState& st = dm_.state();
    if (!st.WorkPath.isEmpty() && !folderWritable(st.WorkPath)) {
        // The work folder lies in the program folder: when that cannot be written either, no
        // other work folder can be made there, and the program folder is what must change.
        if (!folderWritable(st.ProgramDir))
            return QStringLiteral("プログラムフォルダ【") + QDir::toNativeSeparators(st.ProgramDir) + QStringLiteral("】");
        return QStringLiteral("作業フォルダ【") + QDir::toNativeSeparators(QDir::cleanPath(st.WorkPath)) +
               QStringLiteral("】");
    }
    if (!dataReadOnly) return {};
    return QStringLiteral("データフォルダ【") +
           QDir::toNativeSeparators(resolveDataPath(st.DataPathName, st.ProgramDir)) + QStringLiteral("】");
}

namespace {
// SQLite's result codes for a damaged file: SQLITE_CORRUPT and SQLITE_NOTADB.
bool isDamagedFile(const std::exception& e) {
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    if (!d) return false;
    const int primary = d->sqliteCode() & 0xff;
    return primary == 11 || primary == 26;
}
}  // namespace

std::optional<bool> Tmain::repairDamagedStart(const std::exception& e) {
    if (repairOffered_ || !isDamagedFile(e)) return std::nullopt;
    repairOffered_ = true;
    SharedState& st = dm_.state();
    // Which folder: the one whose file does not pass the check (or does not even open).
    auto damaged = [](db::Database& d) {
        if (!d.isOpen()) return true;
        try {
            return !d.maintenance().integrityCheck().isEmpty();
        } catch (const db::DbError&) {
            return true;
        }
    };
    bool work = false;
    if (!damaged(dm_.AAA())) {
        try {
            work = damaged(dm_.WWW());  // opening the work folder may fail on the damage itself
        } catch (const db::DbError&) {
            work = true;
        }
    }
    const QString where = work ? QStringLiteral("作業フォルダ【") + st.WorkPath + QStringLiteral("】")
                               : QStringLiteral("データフォルダ【") + st.DataPathName + QStringLiteral("】");
    if (!ui::Prompt::yesNo(where + QStringLiteral("のファイルが破損しています。\n"
                                                  "破損ファイルの修復を実行しますか。"),
                           this, ui::Icon::Warning))
        return std::nullopt;
    // The repair of the menu's 破損ファイルの修復. It works on the folder the data module names;
    // the stored path may be relative to the program folder, so it is given resolved.
    const QString stored = st.DataPathName;
    st.DataPathName = resolveDataPath(stored, st.ProgramDir);
    ScreenRegistry::open(QStringLiteral("TReIndex"), this);
    st.DataPathName = stored;
    // The start-up goes on when the repaired folder opens; a second failure ends it as before.
    return OpenDataFolder();
}

void Tmain::applyLockState() {
    SharedState& st = dm_.state();
    LockState lock;
    try {
        lock = readLock(dm_.AAA());
    } catch (const db::DbError&) {
    }
    st.LockFlg = lock.locked ? 1 : -1;
    LabelLock->setText(lock.locked ? lockLabelText(lock) : QString());
    LabelLock->setVisible(lock.locked);
    // A lock a repair left undecided is decided through データロック.
    buttons_.value(QStringLiteral("BtnLock"))->setVisible(!lock.locked || lock.undecided);
    applyLockGuard(dm_.AAA(), lock.locked);
}

void Tmain::refreshLockState() {
    if (!dataOpen_ || dm_.state().LockFlg == 1) return;
    bool locked = false;
    try {
        locked = readLock(dm_.AAA()).locked;
    } catch (const db::DbError&) {
    }
    if (locked) applyLockState();
}

bool Tmain::CheckExclusive() { return checkEditLockFree(dm_.AAA(), this); }

// ---------------------------------------------------------------------------------------------
// Department list

void Tmain::reloadBumonList() {
    try {
        if (!BumonTB) {
            BumonTB = std::make_unique<db::Dataset>();
            DBGrid1->setDataset(BumonTB.get());
        }
        if (BumonTB->isActive()) {
            BumonTB->refresh();
            return;
        }
        BumonTB->setDatabase(&dm_.AAA());
        BumonTB->setTableName(QStringLiteral("BUMON"));
        BumonTB->setFiltered(false);
        BumonTB->open();
    } catch (const db::DbError&) {
        // No department table: the list stays empty.
    }
}

bool Tmain::cursorDepartmentAsShown() {
    if (!BumonTB || !BumonTB->isActive() || BumonTB->isEmpty()) {
        reloadBumonList();
        return true;
    }
    const QString name = QStringLiteral("Bumonmei");
    const QString shown = BumonTB->field(name).asString();
    reloadBumonList();
    if (BumonTB->isEmpty() || BumonTB->field(name).asString() == shown) return true;
    // The cursor goes to the department that was shown, where it is now, for the user to choose.
    BumonTB->locate(name, {shown});
    ui::Prompt::show(kDepartmentsChanged, this);
    return false;
}

int Tmain::bumonRowCount() const {
    return BumonTB && BumonTB->isActive() ? BumonTB->recordCount() : 0;
}

int Tmain::cursorBumonCode() const {
    if (!BumonTB || !BumonTB->isActive() || BumonTB->isEmpty()) return -1;
    return BumonTB->field(QStringLiteral("code")).asInteger();
}

int Tmain::cursorBumonF1() const {
    if (!BumonTB || !BumonTB->isActive() || BumonTB->isEmpty()) return 0;
    return BumonTB->field(QStringLiteral("F1")).asInteger();
}

bool Tmain::locateBumon(int code) {
    if (!BumonTB || !BumonTB->isActive()) return false;
    return BumonTB->locate(QStringLiteral("code"), {code});
}

void Tmain::DBGrid1Click() {
    if (cursorBumonF1() != 1) return;
    // A mark that is there already is not written again: that would be a change of the year.
    if (BumonTB->field(QStringLiteral("F11")).asInteger() == 1) return;
    try {
        BumonTB->edit();
        BumonTB->field(QStringLiteral("F11")).setAsInteger(1);
        BumonTB->post();
    } catch (const db::DbError&) {
        // A locked or view-only folder keeps its marks.
        if (BumonTB->state() != db::Dataset::State::Browse) BumonTB->cancel();
    }
}

bool Tmain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1) {
        if (event->type() == QEvent::FocusIn && dataOpen_) reloadBumonList();
        if (event->type() == QEvent::FocusOut && cursorBumonCode() >= 0)
            memoBID = QString::number(cursorBumonCode());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        const QString name = watched->objectName();
        if (name == QLatin1String("LabelHidden1") || name == QLatin1String("LabelHidden2"))
            BtnRateoRatena->setVisible(true);
        else if (name == QLatin1String("LabelHidden3"))
            BtnReIndex2->setVisible(true);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Tmain::fallbackBumonChk(int code, bool Bchk) {
    // Until the department selection of the data module is installed: the globals of the row,
    // the refusal of a total department where an input department is needed, no member dialog.
    SharedState& st = dm_.state();
    db::Database& aaa = dm_.AAA();
    st.BumonCount = static_cast<int>(aaa.rowCount(QStringLiteral("BUMON")));
    auto rows = aaa.rows(
        QStringLiteral("SELECT code, Bumonmei, F1, F4 FROM BUMON WHERE code = ?"), {code});
    // An empty department list reads as the empty row: department 0, a total.
    if (rows.isEmpty()) rows.append(QVariantList{0, QString(), QVariant(), 0});
    code = rows[0][0].toInt();
    const bool input = rows[0][2].toInt() == 1;
    if (Bchk && !input) {
        ui::Prompt::show(QStringLiteral("ここは入力部門ではないので、選択できません。"), this);
        return false;
    }
    st.BumonF4 = rows[0][3].toInt();
    st.InputBumon = input ? 1 : 0;
    st.CurBumonNo = code;
    st.CurBumonCode = QString::number(code);
    st.CurBumonMei = rows[0][1].toString().replace(QChar(0x3000), QLatin1Char(' ')).trimmed();
    st.SelBumonNo = code;
    if (dm_.JA == 1) {
        st.CurBumonMei = QStringLiteral("自動按分");
        st.InputBumon = kInputBumonAuto;
    }
    if (st.InputBumon == 0 && dm_.heigouShow != 1)
        ui::Prompt::info(ScreenRegistry::notice(QStringLiteral("Theigou")), this);
    return true;
}

bool Tmain::selectDepartment(const MenuCommand& c, int rowCode) {
    if (c.dept == DeptMode::None) return true;
    auto run = [&](bool Bchk) {
        const auto& fn = bumonChk();
        return fn ? fn(rowCode, Bchk) : fallbackBumonChk(rowCode, Bchk);
    };
    try {
        switch (c.dept) {
        case DeptMode::Input:
            return run(true);
        case DeptMode::Any:
            return run(false);
        case DeptMode::AnyNoDialog: {
            dm_.heigouShow = 1;
            const bool ok = run(false);
            if (ok) dm_.heigouShow = 0;
            return ok;
        }
        case DeptMode::None:
            break;
        }
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        return false;
    }
    return true;
}

void Tmain::PageControl1Change() {
    SharedState& st = dm_.state();
    dm_.heigouShow = 1;
    PanelBumonInOut->setVisible(st.HeadPM1 != 0);
    const int tab = PageControl1->currentIndex();
    if (tab == 0 || tab == 2) {
        static const MenuCommand any{QString(), tab, QString(), DeptMode::Any, false, false, false};
        // The row made current is the one the list shows after reading it again.
        if (dataOpen_) reloadBumonList();
        if (dataOpen_ && !selectDepartment(any, cursorBumonCode())) {
            PageControl1->blockSignals(true);
            if (bumonRowCount() == 1) {
                PageControl1->setCurrentIndex(0);
            } else {
                PageControl1->setCurrentIndex(1);
                DBGrid1->setFocus();
            }
            PageControl1->blockSignals(false);
        }
    } else if (tab == 1) {
        if (!memoBID.isEmpty()) locateBumon(memoBID.toInt());
        DBGrid1->setFocus();
    }
    dm_.heigouShow = 0;
}

// ---------------------------------------------------------------------------------------------
// Closing

void Tmain::carryLastingBack(QWidget* parent) {
    if (lastingCarried_ || !dataOpen_) return;
    lastingCarried_ = true;
    ui::Messages notes;
    try {
        workFolder_.carryBack(dm_.WWW(), notes);
    } catch (const db::DbError&) {
        // Left to the next start on this folder, which carries what a program left.
    }
    ui::tell(notes, parent);
}

void Tmain::FormClose() {
    carryLastingBack(this);
    SharedState& st = dm_.state();
    // Only a department that was made current is remembered; a start that ended early keeps the
    // one saved before.
    if (!dataOpen_ || st.CurBumonCode.isEmpty()) return;
    try {
        dm_.HM().exec(QStringLiteral("UPDATE headM SET PM12 = ?"), {st.CurBumonCode.toInt()});
    } catch (...) {
    }
}

void Tmain::closeEvent(QCloseEvent* e) {
    FormClose();
    QMainWindow::closeEvent(e);
}

}  // namespace pel::core
