#pragma once
// Entry templates (仕訳の雛型), lasting in the work folder: heads in DMemH (GID = department, ID =
// template number, Name) and their lines in DMem (GID, SNo = the head's ID, Sub_No = the grid
// line). A voucher's lines are registered under a head and later copied into a new voucher.
// Every change of heads and lines runs in one transaction.
#include "journal/Voucher.h"
#include "platform/ui/Message.h"

#include <QString>

#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const QString kFirstTemplateName = QStringLiteral("一時記憶");
inline const QString kAskMoveTemplate = QStringLiteral("部門区分の変更を実行します。");
inline const QString kMsgTemplateIdTaken =
    QStringLiteral("登録コード【%1】はこの部門に既にありますので、登録できません。");
// Regist row of the screen's two choices (P1 listing, P2 amounts).
inline constexpr int RegShiwakeMem3 = 10;

enum class TemplateListing { All = 0, ByDepartment = 1 };
enum class TemplateAmounts { Copy = 0, Zero = 1 };

struct TemplateHead {
    std::optional<int> GID;  // nullopt: a head without department
    int ID = 0;
    QString Name;
    bool operator==(const TemplateHead&) const = default;
};

// Activation steps 2 to 4: DMemH (with the first head "一時記憶", ID 1, of `bumon` when it is
// created in registration mode), its index ID, and DMem, each only when missing.
void prepareTemplateTables(db::Database& www, bool registration, int bumon);

// The ID base: 0 in 全体 listing, the current department in 部門別 listing.
int templateIdBase(TemplateListing listing, int curBumonNo);
// A number typed while a head is edited: below 10000 it moves into the department's block.
int templateId(int typed, int idBase);

// The heads listed, in ID order: every head (全体) or the department's (部門別).
std::vector<TemplateHead> templateHeads(db::Database& www, TemplateListing listing, int curBumonNo);

// A head typed in the list in registration mode (posted with the current department). Raises
// DbError for a number the department already has.
void addTemplateHead(db::Database& www, int id, const QString& name, int curBumonNo);
void renameTemplateHead(db::Database& www, const TemplateHead& head, const QString& name);
// Deletes a head and its lines.
void deleteTemplateHead(db::Database& www, const TemplateHead& head);

// 登　録: the head moves to the current department (its lines under the old department go with
// it) and gets the non-empty lines 1 … maxGyou of the voucher, Sub_No = the grid line. When the
// current department already has a head with that ID, nothing changes and it is refused with
// kMsgTemplateIdTaken.
ui::Outcome registerTemplate(db::Database& www, const TemplateHead& head, int curBumonNo,
                             const TDenpyoLines& lines, int maxGyou);

// 選　択: the head's lines in Sub_No order fill line records 1, 2, 3 … (gaps close); the rest up
// to maxGyou are emptied. Voucher number, line number, date and the screen's own values of a
// record stay. With TemplateAmounts::Zero both amounts stay empty.
void selectTemplate(db::Database& www, const TemplateHead& head, TemplateAmounts amounts, TDenpyoLines& lines,
                    int maxGyou);

// 部門移動 (per-department numbering only; false otherwise): the head and its lines move to the
// department `to`.
bool moveTemplate(db::Database& www, const TemplateHead& head, int to, int headPM1);

// The hidden repair: every head and all of its lines take the FlgT of the head's first line
// (heads without lines stay).
void repairTemplateDepartments(db::Database& www);

// Regist row 10 of the program folder: the listing and the amount choice.
struct TemplateOptions {
    TemplateListing listing = TemplateListing::All;
    TemplateAmounts amounts = TemplateAmounts::Copy;
};
TemplateOptions readTemplateOptions(db::Database& hm);
void writeTemplateOptions(db::Database& hm, const TemplateOptions& options);

}  // namespace pel::journal
