/*
 * Holds the fixed table of menu buttons, built once and found by exact id.
 */
#include "core/startup/MenuCommands.h"

namespace pel::core {

const std::vector<MenuCommand>& menuCommands() {
    using D = DeptMode;
    // Built on first call; values follow MenuCommand's field order, and the entries with an eighth
    // value set writesYear, which otherwise defaults to false. For example, BtnZenjitu sits on tab
    // 0, uses AnyNoDialog, is exclusive, stays enabled for view-only logins, resets the directory
    // and writes the year.
    static const std::vector<MenuCommand> table = {
        // 初期設定メニュー
        {"BtnKaikeiKisyu", 0, QStringLiteral("会計期首"), D::None, true, true, false},
        {"BtnKurikoshi", 0, QStringLiteral("繰越金設定"), D::AnyNoDialog, true, true, true},
        {"BtnYosan", 0, QStringLiteral("予算設定"), D::AnyNoDialog, true, true, true},
        {"BtnKamoku", 0, QStringLiteral("勘定科目設定"), D::None, true, true, false},
        {"BtnBumon", 0, QStringLiteral("部門登録"), D::None, true, true, false},
        {"BtnDataPath", 0, QStringLiteral("データパス名"), D::None, false, false, false},
        {"BtnAnbun", 0, QStringLiteral("按分比設定"), D::None, true, true, false},
        {"BtnKatudo", 0, QStringLiteral("活動区分資金科目の設定"), D::None, false, false, false, true},
        {"BtnZenjitu", 0, QStringLiteral("前年度実績"), D::AnyNoDialog, true, false, true, true},
        {"BtnLock", 0, QStringLiteral("データロック"), D::None, false, false, false, true},
        // メインメニュー
        {"BtnInput3", 1, QStringLiteral("振替仕訳入力"), D::Input, false, true, true},
        {"BtnInput4", 1, QStringLiteral("現金・預金入力"), D::Input, false, true, false},
        {"BtnMotocyou", 1, QStringLiteral("総勘定元帳"), D::Any, false, false, true},
        {"BtnTukibetu", 1, QStringLiteral("月別集計"), D::Any, false, false, true},
        {"BtnKessan", 1, QStringLiteral("決  算  書"), D::Any, false, false, true},
        {"BtnMotocyou2", 1, QStringLiteral("資金収支元帳"), D::Any, false, false, true},
        {"BtnShisan", 1, QStringLiteral("試算表"), D::Any, false, false, true},
        {"BtnUtiwake", 1, QStringLiteral("内　訳　表"), D::Any, false, false, true},
        {"BtnSyohizei", 1, QStringLiteral("消費税計算"), D::Any, false, false, false},
        {"BtnBackup", 1, QStringLiteral("バックアップコピー"), D::None, false, true, false},
        {"BtnPathRec", 1, QStringLiteral("会計の登録＆変更"), D::None, false, false, false},
        // 補助作業メニュー
        {"BtnShinnendo", 2, QStringLiteral("新年度更新処理"), D::None, true, true, false},
        {"BtnReIndex", 2, QStringLiteral("破損ファイルの修復"), D::None, true, true, false},
        {"BtnBumonInOut", 2, QStringLiteral("部門別データの入力・出力"), D::None, true, true, false},
        {"BtnConvert", 2, QStringLiteral("カデナからのデータ変換"), D::None, false, false, false, true},
        {"BtnLinkD", 2, QStringLiteral("ソルダのインポート"), D::None, true, false, false, true},
        {"BtnKingakuCH", 2, QStringLiteral("小数点チェック"), D::None, false, false, false, true},
    };
    // The table lives as long as the program, so pointers from findMenuCommand stay valid.
    return table;
}

const MenuCommand* findMenuCommand(const QString& id) {
    // Linear search in table order with a case-sensitive comparison; the 27 shown ids are all
    // distinct, so the first match is the only one.
    for (const auto& c : menuCommands())
        if (c.id == id) return &c;
    // Unknown ids give null, which callers must test.
    return nullptr;
}

}  // namespace pel::core
