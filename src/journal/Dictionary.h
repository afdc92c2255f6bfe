#pragma once
// The description dictionary (摘要名の学習箱), table TEKIYOU of the work folder: per debit/credit
// account pair (code1, code2) the descriptions used, RenNo 1 = most recently chosen, each marked
// with the department it was entered in (BMNFlg). With headM.PM15 = 1 the picker lists only the
// current department's rows; the numbering of a pair always runs over every department's rows.
//
// Every change runs in one transaction: a row is never left numbered 0, a pair never half
// renumbered.
#include "platform/ui/Message.h"

#include <QString>

#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const QString kMsgPressEnter = QStringLiteral("エンターキーを押してください。");

// The part of a description the dictionary keeps: the text up to and including the first "／"
// ("水道代／６月分" → "水道代／"), the whole text when it has none. The rebuild of the lists from
// the journal uses the same cut.
QString dictionaryText(const QString& description);

// A LIKE pattern matching text anywhere, with %, _ and \ escaped (use with ESCAPE '\').
QString likeContains(const QString& text);

// headM.PM15 = 1: descriptions are kept per department.
bool descriptionsPerDepartment(db::Database& hm);

struct TekiyouRow {
    QString code1, code2;
    int RenNo = 0;
    QString text;                 // 摘要名
    std::optional<int> BMNFlg;    // department; nullopt when empty
    bool operator==(const TekiyouRow&) const = default;
};

// The pair's rows in RenNo order; with a department, only that department's rows.
std::vector<TekiyouRow> dictionaryList(db::Database& www, const QString& code1, const QString& code2,
                                       std::optional<int> department);

// Enter in the list: the row `renNo` of the pair (nullopt: a new row, as on an empty list or the
// blank row) gets the typed text (cut as above), the department when it had none, and becomes
// number 1; the others keep their order below it. A pair without codes is refused with
// "エンターキーを押してください。" (kMsgPressEnter).
ui::Outcome chooseDescription(db::Database& www, const QString& code1, const QString& code2,
                              std::optional<int> renNo, const QString& typed, int department);

// 挿　　入: an empty row of the department at number 1 of the pair; refused as above for a pair
// without codes.
ui::Outcome insertDescription(db::Database& www, const QString& code1, const QString& code2, int department);

// 不要な摘要名の削除: the row goes; the pair is numbered 1, 2, 3 … again.
void deleteDescription(db::Database& www, const QString& code1, const QString& code2, int renNo);

// The search of the picker: the pair's rows whose description contains `text` literally (a quote,
// "%" and "_" are plain characters), in RenNo order; with a department only its rows.
std::vector<TekiyouRow> searchDescriptions(db::Database& www, const QString& code1, const QString& code2,
                                           const QString& text, std::optional<int> department);

// Posting an edited search row: the dictionary row with the same (code1, code2, RenNo) takes the
// text, or a row is appended with the department. Refused as above without codes.
ui::Outcome writeBackSearchRow(db::Database& www, const TekiyouRow& row, int department);

}  // namespace pel::journal
