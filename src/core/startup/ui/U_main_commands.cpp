// The commands of the main menu: what each runs, through the registry of screens for those of
// later subsystems, and what it does afterwards.
#include "core/startup/ui/U_main.h"

#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "core/dm/ScopedFlag.h"
#include "core/schema/DBIsamVup.h"
#include "core/startup/DataLock.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/ui/MaintenanceCommands.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_DataPath.h"
#include "core/startup/ui/U_Lock.h"
#include "core/startup/ui/U_PathRec.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/FolderUse.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace pel::core {
namespace {

const QString kBackupFirst = QStringLiteral("必ずバックアップを取って行ってください。");

QString repairWarning() {
    return QStringLiteral(
               "現在、把握しているデータファイルの破損で修復可能な作業を実行します。\n"
               "この処理を行う前に必ずデータフォルダのバックアップを取ってから実行してください。\n"
               "この処理でも復旧しない場合は、障害が生じる前にバックアップをしたデータファイルで復旧させてください。\n"
               "この処理を実行する場合は 【はい】 中断する場合は 【いいえ】 を選んでください。") +
           QStringLiteral("　　　　　　　　");
}

// The one row of a settings table (headM, head), by rowid; 0 when the table is empty.
qint64 firstRowId(db::Database& d, const QString& table) {
    return d.scalar(QStringLiteral("SELECT rowid FROM %1 LIMIT 1").arg(db::Database::quoteIdent(table)))
        .toLongLong();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

void Tmain::resetDir() { QDir::setCurrent(dm_.state().ProgramDir); }

void Tmain::runCommand(const QString& id) {
    const MenuCommand* c = findMenuCommand(id);
    QPushButton* b = buttons_.value(id);
    refreshLockState();
    if (!c || !b || !b->isEnabled() || b->isHidden()) return;
    // The department under the cursor is the one the list shows, read again now: another
    // program may have inserted, deleted or moved departments since the list was read.
    if (c->dept != DeptMode::None && dataOpen_ && !cursorDepartmentAsShown()) return;
    const int rowCode = cursorBumonCode();
    if (c->exclusive && !CheckExclusive()) return;
    if (id == QLatin1String("BtnUtiwake")) {
        if (cursorBumonF1() == 1) {
            ui::Prompt::show(QStringLiteral("ここは集計部門ではありませんので内訳表は選択できません。"), this);
            return;
        }
    }
    if (!selectDepartment(*c, rowCode)) return;
    runAfter(id, rowCode);
    if (c->resetDir) resetDir();
    if (dataOpen_) DBGrid1->setFocus();
}

void Tmain::runAfter(const QString& id, int /*rowCode*/) {
    SharedState& st = dm_.state();
    auto open = [this](const char* name, const ScreenOptions& o = {}) {
        return ScreenRegistry::open(QString::fromLatin1(name), this, o);
    };
    if (id == QLatin1String("BtnKaikeiKisyu")) {
        open("Thead");
        L1->setText(st.HoujinMei);
    } else if (id == QLatin1String("BtnKurikoshi")) {
        open("Tkurikoshi");
    } else if (id == QLatin1String("BtnYosan")) {
        open("Tyosan");
    } else if (id == QLatin1String("BtnKamoku")) {
        open("Tkamoku");
    } else if (id == QLatin1String("BtnBumon")) {
        commandBumon();
    } else if (id == QLatin1String("BtnDataPath")) {
        commandDataPath();
    } else if (id == QLatin1String("BtnAnbun")) {
        open("Tanbunsette");
    } else if (id == QLatin1String("BtnKatudo")) {
        open("Tkamoku_Pelm");
    } else if (id == QLatin1String("BtnZenjitu")) {
        open("Tzenjitu");
    } else if (id == QLatin1String("BtnLock")) {
        commandLock();
    } else if (id == QLatin1String("BtnInput3")) {
        st.DenpyoFlg = 1;
        open("TInput3");
    } else if (id == QLatin1String("BtnInput4")) {
        open("Tinput4");
    } else if (id == QLatin1String("BtnMotocyou")) {
        ScopedFlag motocyo(st.MotocyoFlg, 1);
        PeriodDialogOptions o;
        o.naitoriVisible = true;
        o.runJidouAnbunHandler = st.InputBumon == 0;
        commandPeriod(QStringLiteral("kikan1B"), o, QStringLiteral("Tmotocyou"), true);
    } else if (id == QLatin1String("BtnMotocyou2")) {
        commandPeriod(QStringLiteral("kikan1B"), PeriodDialogOptions{}, QStringLiteral("Tmotocyou2"),
                      false);
    } else if (id == QLatin1String("BtnShisan")) {
        PeriodDialogOptions o;
        o.comparisonVisible = true;
        o.naitoriVisible = true;
        commandPeriod(QStringLiteral("kikan1B"), o, QStringLiteral("Tshisanhyou1"), false);
    } else if (id == QLatin1String("BtnTukibetu")) {
        // The monthly summary fills its tables while it is created: it shows the wait cursor
        // until it is ready.
        if (open("kikanD") == 1) open("Ttukibetu", MonthlyTableOptions{true});
    } else if (id == QLatin1String("BtnKessan")) {
        if (open("kikan") == 1) open("Tkessansyo1");
    } else if (id == QLatin1String("BtnUtiwake")) {
        if (open("kikan3C") == 1) open("Tbumonbetu");
    } else if (id == QLatin1String("BtnSyohizei")) {
        open(st.SyohizeiMode != 0 ? "Tsyohizei2" : "Tsyohizei");
    } else if (id == QLatin1String("BtnBackup")) {
        open("TdataBackUpB");
    } else if (id == QLatin1String("BtnPathRec")) {
        commandPathRec();
    } else if (id == QLatin1String("BtnShinnendo")) {
        if (!folderAlone()) return;
        open("TShinnendo");
        OpenDataFolder();
    } else if (id == QLatin1String("BtnReIndex")) {
        commandReIndex();
    } else if (id == QLatin1String("BtnBumonInOut")) {
        open("TBumonInOut");
    } else if (id == QLatin1String("BtnConvert")) {
        commandConvert();
    } else if (id == QLatin1String("BtnLinkD")) {
        commandLinkD();
    } else if (id == QLatin1String("BtnKingakuCH")) {
        open("TkingakuCH");
    }
}

void Tmain::commandPeriod(const QString& dialog, const PeriodDialogOptions& options,
                          const QString& screen, bool ledger) {
    SharedState& st = dm_.state();
    if (ScreenRegistry::open(dialog, this, options) != 1) return;
    ScreenRegistry::open(screen, this);
    st.SeiriMode = 0;
    if (ledger) locateBumon(st.CurBumonCode.toInt());
}

void Tmain::commandBumon() {
    SharedState& st = dm_.state();
    const int flg = ScreenRegistry::open(QStringLiteral("TBumonM"), this);
    if (flg == 1) {
        if (!OpenDataFolder()) return;
        ScreenRegistry::open(QStringLiteral("Tkamoku"), this);
    }
    reloadBumonList();
    if (bumonRowCount() > 0) {
        BumonTB->first();
        const int code = cursorBumonCode();
        st.CurBumonNo = code;
        st.CurBumonCode = QString::number(code);
    }
}

void Tmain::refreshWorkHeadDates(bool withKisyu) {
    SharedState& st = dm_.state();
    try {
        const QDate kisyu = QDate::fromString(
            dm_.AAA().scalar(QStringLiteral("SELECT \"会計期首\" FROM head LIMIT 1")).toString(),
            Qt::ISODate);
        if (!kisyu.isValid()) return;
        const QDate to = fiscalYearEnd(kisyu);
        // A work head without its row gets the fiscal start as well.
        if (withKisyu || firstRowId(dm_.WWW(), QStringLiteral("head")) == 0)
            setWorkPeriod(dm_, kisyu, kisyu, to);
        else
            setWorkPeriod(dm_, kisyu, to);
        st.KisyuDate = kisyu;
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

void Tmain::commandDataPath() {
    SharedState& st = dm_.state();
    {
        TDataPath dlg(dm_.HM(), st, this);
        dlg.exec();
        // Left with キャンセル: the year stays as it was, open.
        if (!dlg.accepted()) return;
    }
    if (!OpenDataFolder()) return;
    refreshWorkHeadDates(false);
    if (bumonRowCount() <= 1)
        ui::Prompt::show(QStringLiteral("初期設定メニューの部門登録を行ってください。"), this);
}

void Tmain::commandPathRec() {
    {
        TPathRec dlg(dm_.HM(), dm_.state(), this);
        dlg.exec();
    }
    if (!OpenDataFolder()) return;
    refreshWorkHeadDates(true);
}

void Tmain::commandLock() {
    {
        // The lock closes the year for every clerk: nobody may be in voucher entry or the cash
        // book when it is taken, and nobody comes in while the dialog is open.
        EditLock hold;
        if (!takeEditLock(hold, dm_.AAA().folder(), EditHold::Exclusive, this)) return;
        TLockFm dlg(dm_.AAA(), dm_.state().DataPathName, this);
        dlg.exec();
    }
    OpenDataFolder();
}

bool Tmain::folderAlone() {
    // Another program that merely has the year open at its menu counts: the run replaces the
    // files under it. Asked before any question, so that nobody answers one for nothing.
    if (!dataOpen_ || !dm_.AAA().openElsewhere()) return true;
    ui::Prompt::show(db::FolderUse::endOthersMessage(), this);
    return false;
}

void Tmain::commandReIndex() {
    if (!folderAlone()) return;
    if (!ui::Prompt::yesNo(repairWarning(), this, ui::Icon::Warning)) return;
    ScreenRegistry::open(QStringLiteral("TReIndex"), this);
    // The repair may have replaced the data and work files: the department list and the state
    // read at opening must come from the new ones.
    OpenDataFolder();
}

void Tmain::commandConvert() {
    ui::Prompt::show(kBackupFirst, this);
    ScreenRegistry::open(QStringLiteral("TConvert"), this);
}

void Tmain::commandLinkD() {
    ui::Prompt::show(kBackupFirst, this);
    if (dm_.state().CurBumonNo == -1) {
        ui::Prompt::show(QStringLiteral("部門が選択されていません。"), this);
        return;
    }
    ScreenRegistry::open(QStringLiteral("TLinkD"), this);
}

void Tmain::commandVersionUp() {
    MaintenanceAddresses a{setting(setting::UpdaterUrl), setting(setting::ProgramFileUrl),
                           setting(setting::RemoteSupportUrl)};
    if (runVersionUp(a, dm_.state().ProgramDir, this)) close();
}

void Tmain::commandRemote() {
    MaintenanceAddresses a{setting(setting::UpdaterUrl), setting(setting::ProgramFileUrl),
                           setting(setting::RemoteSupportUrl)};
    runRemoteMaintenance(a, dm_.state().ProgramDir, this);
}

// A command that rewrites the year as a whole stops on a locked year before it writes anything:
// the layer would refuse its first write, leaving what it had done in other files (the program
// settings' format marks) and a message naming a table.
bool Tmain::refusedAsLocked() {
    const QString refusal = lockRefusal(dm_.AAA(), dm_.AAA().folder());
    if (refusal.isEmpty()) return false;
    ui::Prompt::warning(refusal, this);
    return true;
}

void Tmain::commandRateoRatena() {
    if (refusedAsLocked()) return;
    // The upgrade rewrites every table of the year: nobody else may have it meanwhile.
    EditLock hold;
    if (!takeEditLock(hold, dm_.AAA().folder(), EditHold::Exclusive, this)) return;
    try {
        schema::DBIsamVUP1(dm_.HM());
        ui::tellAsItGoes(this, [&](ui::Messages& notes) {
            schema::TDBIsamVup::DBIsamVUP2(dm_.AAA(), dm_.state().WorkPath, notes);
        });
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

void Tmain::commandReIndex2() {
    if (refusedAsLocked()) return;
    // The departments' charts are put back under every clerk's vouchers: the year is this command's.
    EditLock hold;
    if (!takeEditLock(hold, dm_.AAA().folder(), EditHold::Exclusive, this)) return;
    try {
        dm_.AAA().exec(QStringLiteral("insert into Mkamoku Select * From MkamokuAAA"));
        ui::Prompt::show(QStringLiteral("終了しました。"), this);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

}  // namespace pel::core
