#include "core/tools/RepairReport.h"

#include "platform/db/DiskFull.h"

#include <algorithm>

namespace pel::core {

bool FileRepair::clean() const {
    // Rows kept apart as maybe deleted are no rows of the year: the repair lost nothing by them.
    return failures.isEmpty() && unproved.isEmpty() &&
           std::all_of(keptApart.begin(), keptApart.end(), [](const KeptApart& k) { return k.notLive; }) &&
           std::all_of(tables.begin(), tables.end(), [](const TableSalvage& t) { return t.lostNothing(); }) &&
           (healthy || recovered);
}

QString keptApartTable() { return QStringLiteral("修復保留行"); }
QStringList keptApartColumns() { return {QStringLiteral("ページ"), QStringLiteral("行番号"), QStringLiteral("候補")}; }
QStringList keptApartKey() { return keptApartColumns().mid(0, 2); }

bool RepairReport::lostNothing() const {
    return keyFailures.isEmpty() && (renumbered || renumberStopped == RepairStop::None) &&
           std::all_of(files.begin(), files.end(), [](const FileRepair& f) { return f.clean(); });
}

QString RepairReport::problemsText() const {
    QStringList out;
    const bool unrepaired = !lostNothing();
    // Where the rows lost are to come from: a backup (rows of the year, or of the work folder's
    // lasting tables), or the next run of a total (the work folder's tables it makes again).
    bool anyDamaged = false, backupNeeded = false, remadeByRun = false;
    for (const FileRepair& f : files) {
        if (f.clean() && f.healthy && !f.undone) continue;
        // A repair that could not run (no room, no memory, no rights) left the file as it was:
        // nothing is lost that running it again cannot bring back.
        const bool lostRows = (!f.failures.isEmpty() && f.stopped == RepairStop::None) || !f.unproved.isEmpty() ||
                              std::any_of(f.tables.begin(), f.tables.end(), [](const TableSalvage& t) { return !t.lostNothing(); });
        const bool lostOnlyRemade = f.work && lostRows && (f.failures.isEmpty() || f.stopped != RepairStop::None) &&
                                    std::all_of(f.tables.begin(), f.tables.end(),
                                                [](const TableSalvage& t) { return t.lostNothing() || t.remadeByRun; });
        backupNeeded |= lostRows && !lostOnlyRemade;
        remadeByRun |= lostOnlyRemade;
        QStringList lines;
        lines << f.file;
        if (f.undone) {
            anyDamaged = true;
            lines << QStringLiteral("　書き込みの途中で止まった変更があったため、その変更を取り消しました。");
            if (f.healthy && !f.keptAside.isEmpty())
                lines << QStringLiteral("　取り消す前のファイルは %1 に残してあります。").arg(f.keptAside);
        }
        // Nothing known lost and nothing else failed, only the proof that nothing was lost.
        auto unprovedOnly = [](const TableSalvage& t) { return t.unproved && t.lost == 0 && !t.tailLost && t.clashes.isEmpty(); };
        const bool onlyUnproved = f.failures.isEmpty() &&
                                  std::all_of(f.tables.begin(), f.tables.end(), [&](const TableSalvage& t) { return t.lostNothing() || unprovedOnly(t); }) &&
                                  (!f.unproved.isEmpty() || std::any_of(f.tables.begin(), f.tables.end(), unprovedOnly));
        if (!f.healthy && f.opened) {
            anyDamaged = true;
            lines << QStringLiteral("　破損が見つかりました。");
            if (!f.keptAside.isEmpty())
                lines << QStringLiteral("　破損したファイルは %1 に残してあります。").arg(f.keptAside);
            if (f.recovered) {
                if (onlyUnproved)
                    lines << QStringLiteral("　読み取れたデータで作り直しましたが、失われたデータがないことは確かめられませんでした。");
                else if (lostRows)
                    lines << QStringLiteral("　読み取れたデータで作り直しました。次のデータは読み取れず、失われました。");
                else if (std::any_of(f.keptApart.begin(), f.keptApart.end(), [](const KeptApart& k) { return !k.notLive; }))
                    lines << QStringLiteral("　読み取れたデータで作り直しました。読み取れた行はすべて残してありますが、"
                                            "次の行はどのテーブルの行か確かめられないため、元のテーブルには戻していません。");
                else
                    lines << QStringLiteral("　読み取れたデータで作り直しました。失われたデータはありません。");
            }
        }
        if (f.stopped != RepairStop::None &&
            std::none_of(f.failures.begin(), f.failures.end(), [](const QString& e) { return e.contains(QStringLiteral("何も変更していません")); }))
            lines << QStringLiteral("　修復を実行できなかったため、このファイルは何も変更していません。");
        for (const TableSalvage& t : f.tables) {
            // A table's line speaks of its own rows: found, kept apart, lost.
            QString l = QStringLiteral("　・%1：").arg(t.table);
            const QString found = QStringLiteral("%1 行を復旧").arg(t.recovered) +
                                  (t.keptApart > 0 ? QStringLiteral("、%1 行を分けて残し").arg(t.keptApart) : QString());
            QStringList notes;
            if (t.lost < 0) {
                l += QStringLiteral("テーブルを復旧できませんでした");
            } else if (unprovedOnly(t)) {
                // Nothing known lost, but the file does not prove every row back.
                l += found + QStringLiteral("、失った行がないことは確かめられません");
            } else if (t.lostNothing()) {
                // The damage lay only over pages that held no rows of their own.
                l += found + QStringLiteral("、失った行はありません");
                if (!t.note.isEmpty()) notes << QStringLiteral("読めないページがあった場所：") + t.note;
            } else if (t.tailLost) {
                l += found + QStringLiteral("、読めない部分の行を失いました");
                // Rows counted where the damage still tells are only part of what was lost: no count.
                notes << QStringLiteral("失った行の数は分かりません");
            } else {
                l += found + (t.lostExact ? QStringLiteral("、%1 行を失いました") : QStringLiteral("、約 %1 行を失いました")).arg(t.lost);
            }
            // Rows kept apart as its alone are counted above; those another table could own too
            // are only maybe its.
            const bool shared = std::any_of(f.keptApart.begin(), f.keptApart.end(), [&](const KeptApart& k) {
                return !k.notLive && k.tables.size() != 1 && k.tables.contains(t.table);
            });
            if (t.apartMayHold && (shared || t.keptApart == 0))
                notes << QStringLiteral("テーブル「%1」に分けて残した行の中に、このテーブルの行があるかもしれません").arg(keptApartTable());
            if (!t.lostNothing() && !t.note.isEmpty()) notes << t.note;
            if (!notes.isEmpty()) l += QStringLiteral("（%1）").arg(notes.join(QStringLiteral("、")));
            lines << l;
            for (const QString& c : t.clashes) lines << QStringLiteral("　　") + c;
        }
        if (!f.keptApart.isEmpty()) {
            lines << QStringLiteral("　・次の行は、テーブル「%1」に分けて残しました（行を読んだページ、行番号、候補のテーブルと値が入っています。"
                                    "内容を確かめてから使ってください）：").arg(keptApartTable());
            for (const KeptApart& k : f.keptApart) {
                QString why;
                if (k.changed)
                    why = QStringLiteral("%1 の行で、索引の値と合わない行（破損で値が変わったかもしれません）")
                              .arg(k.tables.join(QStringLiteral("、")));
                else if (k.versions)
                    why = QStringLiteral("%1 の行で、同じ行番号に内容の違う行が見つかり、どれが今の行か分からない行（古い内容かもしれません）")
                              .arg(k.tables.join(QStringLiteral("、")));
                else if (k.older)
                    why = QStringLiteral("%1 の行と同じ番号の行（使われていないページにあったため、古い内容か削除済みの行かもしれません）")
                              .arg(k.tables.join(QStringLiteral("、")));
                else if (k.notLive)
                    why = QStringLiteral("%1 の行の形をした行（索引にないため、削除済みの行かもしれません）").arg(k.tables.join(QStringLiteral("、")));
                else if (k.tables.isEmpty())
                    why = QStringLiteral("どのテーブルの行か分からない行");
                else if (k.tables.size() > 1)
                    why = QStringLiteral("%1 のどちらの行か分からない行").arg(k.tables.join(QStringLiteral(" と ")));
                else
                    why = QStringLiteral("%1 の行の形をした行").arg(k.tables[0]);
                if (k.mayBeDeleted && !k.notLive && !k.older) why += QStringLiteral("（空きページの一覧が確かめられないため、削除済みの行かもしれません）");
                lines << QStringLiteral("　　%1：%2 行").arg(why).arg(k.rows);
                // What the indexes hold for them, for the first few.
                constexpr qsizetype kShown = 10;
                for (qsizetype i = 0; i < k.indexSays.size() && i < kShown; ++i) lines << QStringLiteral("　　　") + k.indexSays[i];
                if (k.indexSays.size() > kShown) lines << QStringLiteral("　　　ほか %1 行").arg(k.indexSays.size() - kShown);
            }
        }
        for (const QString& n : f.notes) lines << QStringLiteral("　・") + n;
        for (const QString& e : f.failures) lines << QStringLiteral("　・") + e;
        if (!f.unproved.isEmpty())
            lines << QStringLiteral("　・次のことから、失われたデータがないことを確かめられませんでした：%1").arg(f.unproved.join(QStringLiteral("、")));
        out << lines.join(QLatin1Char('\n'));
    }
    if (!keyFailures.isEmpty() || (!renumbered && renumberStopped != RepairStop::None)) {
        // A key that could not be rebuilt is as it was: no row is lost by it. Nor by a learning
        // list left with its numbers as they were.
        QStringList lines;
        for (const QString& e : keyFailures) lines << QStringLiteral("　・") + e;
        if (!renumbered && renumberStopped != RepairStop::None) lines << QStringLiteral("　・") + repairtext::renumberFailed(renumberError);
        out << lines.join(QLatin1Char('\n'));
    }
    if (out.isEmpty()) return {};
    // "Repaired" whenever nothing was lost or left over; the failure heading only when it was.
    QString head = !unrepaired && anyDamaged ? QStringLiteral("破損したデータファイルを修復しました。")
                                             : QStringLiteral("修復できなかったものがあります。");
    // Rows kept apart that may be live rows of a table are missing from the year's figures
    // until they are put back.
    const bool apartLive = std::any_of(files.begin(), files.end(), [](const FileRepair& f) {
        return std::any_of(f.keptApart.begin(), f.keptApart.end(), [](const KeptApart& k) { return !k.notLive && !k.older; });
    });
    if (apartLive)
        head += QStringLiteral("テーブル「%1」に分けて残した行を元のテーブルに戻すまで、この年度の集計は完全ではありません。")
                    .arg(keptApartTable());
    QString text = head + QStringLiteral("\n\n") + out.join(QStringLiteral("\n\n"));
    // The backup only beside rows lost (or that may have been): a clerk who restores one where
    // nothing was lost loses the work done since it was made.
    if (backupNeeded)
        text += QStringLiteral("\n\n失われたデータは、障害が生じる前にバックアップをしたデータファイルで復旧させてください。");
    if (remadeByRun)
        text += QStringLiteral("\n\n作業フォルダの失われたデータは集計用のもので、次に期間を指定して集計したときに作り直されます。");
    // A file left as it was for want of room, memory or rights is repaired by running again once
    // there is.
    auto stoppedFor = [&](RepairStop why) {
        return keysStopped == why || (!renumbered && renumberStopped == why) ||
               std::any_of(files.begin(), files.end(), [&](const FileRepair& f) { return f.stopped == why; });
    };
    if (stoppedFor(RepairStop::DiskFull))
        text += QStringLiteral("\n\nディスクの空きを増やしてから、もう一度実行してください。");
    if (stoppedFor(RepairStop::Memory))
        text += QStringLiteral("\n\nほかのプログラムを終了してメモリを空けてから、もう一度実行してください。");
    if (stoppedFor(RepairStop::NoAccess))
        text += QStringLiteral("\n\nデータフォルダと作業フォルダに書き込めるか（読み取り専用になっていないか、ファイルを読み書きする権限があるか）を"
                               "確かめてから、もう一度実行してください。");
    return text;
}

QString repairDoneMessage() {
    return QStringLiteral("データ修復及びインデックスの再構築が終わりました。");
}
QString repairErrorMessage() {
    return QStringLiteral("エラーが発生しました。ヴェルタまでご連絡ください。");
}

namespace repairtext {

QString columnsUnreadable() { return QStringLiteral("項目が読めません"); }
QString keyClashes(qint64 rows) { return QStringLiteral("%1 行はキーが既に復旧した行と重複しています").arg(rows); }
QString notWritten(qint64 rows) { return QStringLiteral("%1 行は書き込めませんでした").arg(rows); }
QString clash(const QString& key, const QString& kept, const QString& clashing) {
    return QStringLiteral("キー %1：残した行［%2］／重複した行［%3］").arg(key, kept, clashing);
}
QString place(const QString& before, const QString& after) {
    if (before.isEmpty() && after.isEmpty()) return QStringLiteral("読めない行の位置は不明");
    if (before.isEmpty()) return QStringLiteral("%1 より前の行").arg(after);
    if (after.isEmpty()) return QStringLiteral("%1 より後の行").arg(before);
    // Rows of a table without a key that read alike on both sides.
    if (before == after) return QStringLiteral("%1 の行の中").arg(before);
    return QStringLiteral("%1 と %2 の間の行").arg(before, after);
}
QString someRowsUnreadable() { return QStringLiteral("一部の行が読めません"); }
QString tableNotCreated(const QString& why) { return QStringLiteral("テーブルを作れません（%1）").arg(why); }
QString storedTextRefused() {
    return QStringLiteral("ファイルにあるテーブルの定義が CREATE TABLE 文一つではないため、使いません");
}
QString rootUnreadable() { return QStringLiteral("テーブルの場所が読めません"); }
QString joined(const QString& notes, const QString& more) {
    return notes.isEmpty() ? more : notes + QStringLiteral("、") + more;
}

QString reindexFailed(const QString& why) { return QStringLiteral("索引の再構築に失敗しました（%1）").arg(why); }
QString onlyRewritten() {
    return QStringLiteral("。ファイルの整理は済みましたが、データは何も変更していません");
}
QString optimiseFailed(const QString& why) { return QStringLiteral("最適化に失敗しました（%1）").arg(why); }
QString cannotOpen(const QString& why) { return QStringLiteral("ファイルを開けません（%1）").arg(why); }
QString cannotKeepAside(const QString& why) {
    return QStringLiteral("破損したファイルを残せないため、修復を中止しました（%1）").arg(why);
}
QString diskFullWord() { return QStringLiteral("ディスクに空きがありません"); }
QString pageSizeFromPages(int header, int pages) {
    return QStringLiteral("ファイルの先頭に記録されたページの大きさ（%1 バイト）がページと合わないため、ページが示す大きさ（%2 バイト）で読みました")
        .arg(header)
        .arg(pages);
}
QString listUnreadable() { return QStringLiteral("テーブルの一覧が読めないため、修復できません"); }
QString listUnreadable(const QString& why) { return QStringLiteral("テーブルの一覧が読めないため、修復できません（%1）").arg(why); }
QString listPartLost() {
    return QStringLiteral("テーブルの一覧の一部が読めないため、そこにあったテーブルは復旧できませんでした");
}
QString tablesNotFound(const QStringList& tables) {
    return QStringLiteral("テーブルの一覧の一部が読めないため、次のテーブルは見つかりませんでした：%1")
        .arg(tables.join(QStringLiteral("、")));
}
QString foundByLayout(const QStringList& tables) {
    return QStringLiteral("テーブルの一覧の一部が読めないため、次のテーブルはページに残っていた行をテーブルの形と照らし合わせて"
                          "見つけ、復旧しました：%1")
        .arg(tables.join(QStringLiteral("、")));
}
QString madeEmpty(const QStringList& tables) {
    return QStringLiteral("テーブルの一覧が読めないため、次のテーブルは行が見つからず、空で作りました（行があったかどうかは分かりません）：%1")
        .arg(tables.join(QStringLiteral("、")));
}
QString madeEmptyHadNone(const QStringList& tables) {
    return QStringLiteral("テーブルの一覧の一部が読めませんでしたが、次のテーブルは行がなかったため、空で作りました：%1")
        .arg(tables.join(QStringLiteral("、")));
}
QString moreTablesMayBeLost() {
    return QStringLiteral("テーブルの一覧の一部が読めないため、一覧から失われたテーブルがほかにもあったかどうかは分かりません");
}
QString readCutShort() { return QStringLiteral("読み取りが終わらない部分があったため、そこは読み飛ばしました"); }
QString checkFailed() { return QStringLiteral("修復したファイルの検査に失敗しました"); }
QString indexGives(const QString& table, qint64 rowid, const QString& values) {
    return QStringLiteral("%1 の行番号 %2：索引の値［%3］").arg(table).arg(rowid).arg(values);
}
QString journalPartial() {
    return QStringLiteral("書きかけの変更の記録（ジャーナル）の一部が欠けていたため、その変更を取り消しきれたか分かりません");
}
QString indexRebuilt() { return QStringLiteral("壊れていた索引は、戻った行から作り直しました"); }
QString journalUnread() {
    return QStringLiteral("ファイルの横にあった書きかけの変更の記録（ジャーナル）を読めませんでした");
}
QString diskFull() {
    return db::diskFullMessage(QStringLiteral("修復したデータ")) +
           QStringLiteral("破損したファイルは元のまま残してあり、何も変更していません");
}
QString outOfMemory() {
    return QStringLiteral("メモリが足りないため、修復したデータを作れませんでした。破損したファイルは元のまま残してあり、何も変更していません");
}
QString writeFailed(const QString& why) {
    return QStringLiteral("修復したデータを書き込めませんでした（%1）。破損したファイルは元のまま残してあり、何も変更していません").arg(why);
}
QString cannotReplace(const QString& why) { return QStringLiteral("修復したファイルを置き換えられません（%1）").arg(why); }
QString bumonKeyFailed(const QString& why) { return QStringLiteral("BUMON のキーを再構築できません（%1）").arg(why); }
QString mkamokuKeyFailed(const QString& why) { return QStringLiteral("Mkamoku のキーを再構築できません（%1）").arg(why); }
QString flgCBcodeFailed(const QString& why) { return QStringLiteral("Mkamoku の索引 FlgCBcode を作れません（%1）").arg(why); }
QString renumberFailed(const QString& why) { return QStringLiteral("学習箱 WKTBL0 の番号を振り直せません（%1）").arg(why); }

}  // namespace repairtext

}  // namespace pel::core
