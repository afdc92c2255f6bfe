// The table layouts of the program folder, the data folder and the work folder, written once.
//
// Each layout is a compact text: fields in order separated by ';', each "name TYPE". A run of
// numbered fields is written with braces: "PM{1..15} INTEGER" gives PM1 … PM15, "A{00..25}"
// keeps the two-digit numbers, and full-width digits ("補正額{１..５}") stay full-width, as the
// field names of the chart copies and the seals are written that way.
#include "core/schema/CatalogueText.h"

namespace pel::schema::text {

namespace {

// Classification flags shared by the chart, the fund lines and their copies.
#define PEL_FLAGS                                                                                  \
    "FlgA SMALLINT; FlgB SMALLINT; FlgC SMALLINT; FlgD SMALLINT; FlgE SMALLINT; FlgF SMALLINT;"   \
    "FlgG SMALLINT; FlgH SMALLINT; FlgI SMALLINT; FlgJ SMALLINT; FlgK SMALLINT; FlgL SMALLINT;"   \
    "FlgAN SMALLINT;"

// Budget, balance and notes columns of the department copies and the work chart.
#define PEL_AMOUNTS                                                                                \
    "当初予算 MONEY; 補正額{１..５} MONEY; 予算 MONEY; 前年度予算 MONEY; 予算増減額 MONEY;"         \
    "期首繰越 MONEY; 前残高 MONEY; 借方 MONEY; 貸方 MONEY; 残高 MONEY; 残高合計 MONEY; 差異 MONEY;" \
    "比 FLOAT; 次年度予算 MONEY; 予算増減額２ MONEY; 注記 VARCHAR(100); 注記２ VARCHAR(100);"

// Amount columns of the sub-account copies.
#define PEL_HOJO_AMOUNTS                                                                           \
    "予算 MONEY; 期首繰越 MONEY; 前残高 MONEY; 借方 MONEY; 貸方 MONEY; 残高 MONEY;"                 \
    "残高合計 MONEY; 差異 MONEY; 比 FLOAT;"

// A journal line up to FlgW.
#define PEL_JOURNAL_LINE                                                                           \
    "SNo INTEGER; Sub_No INTEGER; hizuke DATE; Lcode VARCHAR(5); Rcode VARCHAR(5);"               \
    "LHcode VARCHAR(3); RHcode VARCHAR(3); Lkingaku MONEY; Rkingaku MONEY;"                       \
    "tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); LflgS SMALLINT; RflgS SMALLINT;"                 \
    "FlgT SMALLINT; FlgU SMALLINT; FlgV SMALLINT; FlgW SMALLINT;"

#define PEL_XYZ "FlgX SMALLINT; FlgY SMALLINT; FlgZ SMALLINT;"

#define PEL_MNP "FlgM INTEGER; FlgN INTEGER; FlgP INTEGER;"

// The year's settings (data folder) and its work copy.
#define PEL_HEAD                                                                                   \
    "法人名 VARCHAR(100); 施設名 VARCHAR(40); 代表者 VARCHAR(20); 郵便番号 VARCHAR(10);"           \
    "住所 VARCHAR(40); 電話 VARCHAR(15); PM{1..5} INTEGER; 会計期首 DATE; 自期日 DATE;"            \
    "至期日 DATE; PassWord VARCHAR(10); PathName1 VARCHAR(30); PathName2 VARCHAR(30);"            \
    "職印{１..５} VARCHAR(12); 開始科目code VARCHAR(5); 開始科目名 VARCHAR(40);"                  \
    "終了科目code VARCHAR(5); 終了科目名 VARCHAR(40); 開始補助code1 VARCHAR(5);"                  \
    "開始補助code2 VARCHAR(3); 終了補助code1 VARCHAR(5); 終了補助code2 VARCHAR(3);"               \
    "K1 VARCHAR(40); K2 VARCHAR(20); K3 VARCHAR(40); K4 VARCHAR(20); chk{0..5} BOOLEAN;"          \
    "image{1..5} BLOB; PM{6..10} INTEGER;"

#define PEL_BUMON                                                                                  \
    "code INTEGER; Bumonmei VARCHAR(40); Path VARCHAR(200); F{1..15} INTEGER; S{1..5} VARCHAR(10);"

// The outside classification levels.
#define PEL_WAM                                                                                    \
    "分類{１..３} VARCHAR(100); 分類４（大区分） VARCHAR(100); 分類５（中区分） VARCHAR(100);"     \
    "分類６（小区分） VARCHAR(100); 分類７（細目） VARCHAR(100);"

#define PEL_KAMOKU3                                                                                \
    "ID INTEGER; 科目名 VARCHAR(40); FlgA SMALLINT; FlgB SMALLINT; FlgC SMALLINT;"                \
    "残高合計 MONEY; FlgK SMALLINT; FlgL SMALLINT; FlgM SMALLINT;"

const TableText kProgram[] = {
    {"HeadM", "", {},
     "法人名 VARCHAR(100); 施設名 VARCHAR(100); 代表者 VARCHAR(20); 郵便番号 VARCHAR(15);"
     "住所 VARCHAR(100); 電話 VARCHAR(15); PM{1..15} INTEGER; PassWord VARCHAR(10);"
     "PassWord1 VARCHAR(10); PassWord2 VARCHAR(10); PassCheck BOOLEAN;"
     "PathName{1..3} VARCHAR(100);"},
    {"PathRec", "No", {}, "No INTEGER; 会計年度 VARCHAR(50); データパス名 VARCHAR(100);"},
    {"Regist", "ID", {},
     "ID INTEGER; S{1..10} VARCHAR(100); P{1..20} INTEGER; F{1..10} FLOAT; D{1..10} DATE;"},
};

const TableText kData[] = {
    {"LockF", "Fkey", {}, "Fkey INTEGER; Fdate DATE;"},
    // How many times each voucher number was deleted whole (see journal/Voucher.h): made at the
    // first such deletion, so that opening an older year writes nothing.
    {"SakujoDenpyou", "SNo", {}, "SNo INTEGER; Kaisu INTEGER;"},
    {"BUMON", "code", {}, PEL_BUMON},
    // FlgT;SNo: the last voucher number of a department is one seek (per-department numbering).
    {"denpyou1", "SNo;Sub_No", {{"hizuke", "hizuke;SNo;Sub_No"}, {"FlgT", "FlgT;SNo"}},
     PEL_JOURNAL_LINE PEL_XYZ},
    {"Head", "", {}, PEL_HEAD},
    {"hojokamoku", "kamoku_CD;hojo_CD", {},
     "kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20);"},
    {"kamoku", "code", {{"FlgCBcode", "FlgC;FlgB;code"}, {"FlgCBH", "FlgC;FlgB;FlgH"}},
     "code VARCHAR(5); 科目名 VARCHAR(40);" PEL_FLAGS
     "A{00..25} SMALLINT; B{00..25} INTEGER; SNo INTEGER;" PEL_MNP},
    {"kamoku2", "SNo", {{"CCode", "FlgC;code"}, {"FlgCBcode", "FlgC;FlgB;SNo"}},
     "SNo INTEGER; 科目名 VARCHAR(40);" PEL_FLAGS "A{00..25} SMALLINT; code VARCHAR(5);" PEL_MNP},
    {"kariire", "kamoku_CD;hojo_CD", {},
     "kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); bumon INTEGER; 補助科目名 VARCHAR(20);"
     PEL_HOJO_AMOUNTS
     "補助金 MONEY; 利率 VARCHAR(5); 利息 MONEY; 利息補助 MONEY; 返済期限 VARCHAR(15);"
     "使途 VARCHAR(20); 種類 VARCHAR(20); 地番 VARCHAR(20); 帳簿価額 MONEY;"},
    {"Mhojokamoku", "B_ID;kamoku_CD;hojo_CD", {},
     "B_ID SMALLINT; kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20);"
     PEL_HOJO_AMOUNTS},
    {"Mkamoku", "B_ID;code", {{"FlgCBcode", "B_ID;FlgC;FlgB;code"}},
     "B_ID SMALLINT; code VARCHAR(5); 科目名 VARCHAR(40);" PEL_FLAGS PEL_AMOUNTS
     "前年実績 MONEY; 差異２ MONEY; 実績比 FLOAT; SNo INTEGER;" PEL_MNP},
    {"Mkamoku2", "B_ID;SNo", {{"FlgCBcode", "B_ID;FlgC;FlgB;SNo"}, {"CCode", "B_ID;FlgC;code"}},
     "B_ID SMALLINT; SNo INTEGER; 科目名 VARCHAR(40);" PEL_FLAGS PEL_AMOUNTS
     "code VARCHAR(5);" PEL_MNP},
    {"Regist2", "ID", {},
     "ID INTEGER; S{1..20} VARCHAR(50); P{1..20} INTEGER; F{1..10} FLOAT; D{1..10} DATE;"},
    {"zaisan", "code", {},
     "code VARCHAR(5); 科目名 VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "残高 MONEY; 注記 VARCHAR(100); kin{0..2} MONEY;"},
    {"anbunwari", "code", {},
     "code VARCHAR(5); 科目名 VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "合計 INTEGER;"},
    {"Convhojokamoku", "kamoku_CD;hojo_CD", {},
     "kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20); Nkamoku_CD VARCHAR(5);"
     "Nhojo_CD VARCHAR(3); N補助科目名 VARCHAR(20);"},
    {"Convkamoku", "code", {},
     "code VARCHAR(5); 科目名 VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "FlgF INTEGER; Ncode VARCHAR(5); N科目名 VARCHAR(40); NFlgA INTEGER; NFlgB INTEGER;"
     "NFlgC INTEGER; NFlgF INTEGER;"},
    {"Convkamoku2", "SNo", {},
     "SNo INTEGER; 科目名 VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER; NSNo INTEGER;"
     "N科目名 VARCHAR(40); NFlgA INTEGER; NFlgB INTEGER; NFlgC INTEGER; code VARCHAR(5);"},
    {"ConvBUMON", "code", {},
     "code INTEGER; Bumonmei VARCHAR(40); Ncode INTEGER; NBumonmei VARCHAR(40);"},
    {"yosancyuki", "B_ID;SNo", {},
     "B_ID SMALLINT; SNo INTEGER; 科目名 VARCHAR(40);" PEL_FLAGS
     "注記補{１..５} VARCHAR(40); code VARCHAR(5);"},
    {"syohizei", "zeiID", {},
     "zeiID INTEGER; zeimei CHARACTER(20); zeiritu FLOAT; kubun INTEGER; P{1..5} FLOAT;"
     "S{1..3} CHARACTER(20);"},
    {"WAMALLkamoku", "", {}, PEL_WAM "コード VARCHAR(20);"},
    {"WAMConvkamoku", "コード", {},
     "コード VARCHAR(20);" PEL_WAM "FlgA INTEGER; No INTEGER; Ncode VARCHAR(5); N科目名 VARCHAR(40);"},
    {"WAMConvkamoku2", "コード", {},
     "コード VARCHAR(20);" PEL_WAM
     "FlgA INTEGER; No INTEGER; NSNo INTEGER; N科目名 VARCHAR(40); Convcode VARCHAR(5);"},
    {"WAMConvALLkamoku", "コード", {}, "コード VARCHAR(20);" PEL_WAM "FlgA INTEGER; No INTEGER;"},
    {"WAMConvkamokuB", "No", {},
     "コード VARCHAR(20);" PEL_WAM "FlgA INTEGER; No INTEGER; Ncode VARCHAR(5); N科目名 VARCHAR(40);"},
    {"WAMConvkamoku2B", "No", {},
     "コード VARCHAR(20);" PEL_WAM
     "FlgA INTEGER; No INTEGER; NSNo INTEGER; N科目名 VARCHAR(40); Convcode VARCHAR(5);"},
    {"denpyou1Sub", "SNo;Sub_No", {},
     "SNo INTEGER; Sub_No INTEGER; FlgSk SMALLINT; date{1..4} DATE; Str{1..4} VARCHAR(10);"
     "Flg{1..4} SMALLINT; memo VARCHAR(100);"},
    {"syohizeiset", "SkisaiID", {},
     "SkisaiID INTEGER; Skisaimei CHARACTER(20); S{1..3} CHARACTER(20);"},
    {"denpyou1CSV", "SNo;Sub_No", {},
     "SNo INTEGER; Sub_No INTEGER; hizuke DATE; Lcode VARCHAR(50); Rcode VARCHAR(50);"
     "LHcode VARCHAR(50); RHcode VARCHAR(50); Lkingaku MONEY; Rkingaku MONEY;"
     "tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); LflgS SMALLINT; RflgS SMALLINT;"
     "FlgT SMALLINT; FlgU SMALLINT; FlgV SMALLINT; FlgW SMALLINT;" PEL_XYZ},
    {"ConvkamokuCSV", "code", {},
     "code VARCHAR(5); 科目名 VARCHAR(40); FlgA INTEGER; Ncode VARCHAR(5); N科目名 VARCHAR(40);"},
    {"ConvhojokamokuCSV", "kamoku_CD;hojo_CD", {},
     "kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20);"
     "CSV補助科目名 VARCHAR(20);"},
    {"WAMBUMON2", "code", {},
     "code INTEGER; Bumonmei VARCHAR(40); Path VARCHAR(200); F{1..5} INTEGER;"
     "S{1..5} VARCHAR(100);"},
};

// kamoku3 belongs to both folders; the work-folder step creates it in each.
const TableText kKamoku3 = {"kamoku3", "ID", {}, PEL_KAMOKU3};

// The work journals carry an index per side, so that one account's ledger reads only its own lines.
const TableText kWork[] = {
    {"BUMON", "code", {}, PEL_BUMON},
    {"denpyou1", "SNo;Sub_No;FlgT",
     {{"hizuke", "hizuke;SNo;Sub_No"}, {"Lcode", "Lcode;LHcode"}, {"Rcode", "Rcode;RHcode"}},
     PEL_JOURNAL_LINE PEL_XYZ},
    {"denpyou1B", "SNo;Sub_No;FlgT",
     {{"hizuke", "hizuke;SNo;Sub_No"}, {"Lcode", "Lcode;LHcode"}, {"Rcode", "Rcode;RHcode"}},
     PEL_JOURNAL_LINE PEL_XYZ},
    {"DMem", "GID;SNo;Sub_No", {{"hizuke", "hizuke"}},
     "GID INTEGER;" PEL_JOURNAL_LINE
     "Lkamoku VARCHAR(40); Rkamoku VARCHAR(40); LHkamoku VARCHAR(20); RHkamoku VARCHAR(20);"
     "Bumonmei VARCHAR(20);" PEL_XYZ},
    {"DMemH", "GID;ID", {}, "GID INTEGER; ID INTEGER; Name VARCHAR(20);"},
    {"Fkihonkin", "code;Subcode", {},
     "code INTEGER; Subcode INTEGER; Pkubun VARCHAR(40); tekiyou1 VARCHAR(40); kingaku MONEY;"
     "hizuke DATE; FlgH VARCHAR(3); FlgT INTEGER;"},
    {"Head", "", {}, PEL_HEAD},
    {"hojokamoku", "kamoku_CD;hojo_CD", {},
     "kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20);" PEL_HOJO_AMOUNTS},
    {"InputMoto", "SNo;Sub_No", {},
     "SNo INTEGER; Sub_No INTEGER; hizuke DATE; ACode VARCHAR(5); AHCode VARCHAR(3);"
     "BCode VARCHAR(5); BHcode VARCHAR(3); Okingaku MONEY; Ikingaku MONEY;"
     "tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); LflgS SMALLINT; RflgS SMALLINT;"
     "FlgT SMALLINT; FlgU SMALLINT; FlgV SMALLINT; FlgW SMALLINT;"},
    {"kamoku", "code", {{"FlgCBcode", "FlgC;FlgB;code"}, {"FlgCBH", "FlgC;FlgB;FlgH"}},
     "code VARCHAR(5); 科目名 VARCHAR(40);" PEL_FLAGS PEL_AMOUNTS
     "前年実績 MONEY; 差異２ MONEY; 実績比 FLOAT; SNo INTEGER;" PEL_MNP},
    {"kamoku2", "SNo",
     {{"FlgCBcode", "FlgC;FlgB;SNo"}, {"CCode", "FlgC;code"}, {"FlgH", "FlgH"}},
     "SNo INTEGER; 科目名 VARCHAR(40);" PEL_FLAGS PEL_AMOUNTS "code VARCHAR(5);" PEL_MNP},
    {"kessansyo1", "SNo", {},
     "SNo INTEGER; Lcode VARCHAR(5); Lkamoku VARCHAR(40); Lkin{1..4} MONEY; Rcode VARCHAR(5);"
     "Rkamoku VARCHAR(40); Rkin{1..4} MONEY; LflgA SMALLINT; LflgB SMALLINT; LflgC SMALLINT;"
     "LflgD SMALLINT; LflgE SMALLINT; LflgF SMALLINT; RflgA SMALLINT; RflgB SMALLINT;"
     "RflgC SMALLINT; RflgD SMALLINT; RflgE SMALLINT; RflgF SMALLINT;"},
    {"meisaiS", "code;hcode", {},
     "code VARCHAR(5); hcode VARCHAR(5); 科目名 VARCHAR(40); 補助科目名 VARCHAR(20);"
     "FlgA INTEGER; FlgB INTEGER; FlgC INTEGER; FlgG INTEGER; FlgH INTEGER; 前残高 MONEY;"
     "借方 MONEY; 貸方 MONEY; 残高合計 MONEY; 補助科目残高 MONEY;"},
    {"Mkamoku", "B_ID;code", {{"FlgCBcode", "B_ID;FlgC;FlgB;code"}},
     "B_ID SMALLINT; code VARCHAR(5); 科目名 VARCHAR(40);" PEL_FLAGS PEL_AMOUNTS
     "前年実績 MONEY; 差異２ MONEY; 実績比 FLOAT; SNo INTEGER;"},
    {"Mkamoku2", "B_ID;SNo", {{"FlgCBcode", "B_ID;FlgC;FlgB;SNo"}, {"CCode", "B_ID;FlgC;code"}},
     "B_ID SMALLINT; SNo INTEGER; 科目名 VARCHAR(40);" PEL_FLAGS PEL_AMOUNTS "code VARCHAR(5);"},
    {"TEKIYOU", "code1;code2;RenNo", {},
     "code1 VARCHAR(5); code2 VARCHAR(5); RenNo SMALLINT; 摘要名 VARCHAR(60); BMNFlg SMALLINT;"},
    {"utiwake", "", {},
     "code VARCHAR(5); 科目名 VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "部門00 MONEY; 部門10 MONEY; 部門20 MONEY; 部門30 MONEY; 部門40 MONEY;"},
    {"utiwake2", "", {},
     "code VARCHAR(5); 科目名 VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "部門00 MONEY; 部門10 MONEY; 部門20 MONEY; 部門30 MONEY; 部門40 MONEY;"
     "部門01 MONEY; 部門11 MONEY; 部門21 MONEY; 部門31 MONEY; 部門41 MONEY;"
     "部門02 MONEY; 部門12 MONEY; 部門22 MONEY; 部門32 MONEY; 部門42 MONEY; SNo INTEGER;"},
    {"wdenpyo", "SNo;Sub_No", {{"hizuke", "hizuke;SNo;Sub_No"}},
     PEL_JOURNAL_LINE
     "Lkamokumei VARCHAR(40); Rkamokumei VARCHAR(40); LHkamokumei VARCHAR(20);"
     "RHkamokumei VARCHAR(20); chkmdy BOOLEAN;"},
    {"WK05", "kamoku_ID", {},
     "kamoku_ID INTEGER; kamokumei VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "FlgH INTEGER; kin{1..6} MONEY;"},
    {"wkdenpyo", "SNo;Sub_No", {},
     "SNo INTEGER; Sub_No FLOAT; Hizuke DATE; Lcode CHAR(5); Rcode CHAR(5); LHcode CHAR(3);"
     "RHcode CHAR(3); Lkamoku CHAR(40); Rkamoku CHAR(40); LHkamoku CHAR(20); RHkamoku CHAR(20);"
     "LKingaku MONEY; RKingaku MONEY; tekiyou1 CHAR(40); tekiyou2 CHAR(40); LflgF INTEGER;"
     "RflgF INTEGER; LflgS INTEGER; RflgS INTEGER; LkubunS CHAR(10); RkubunS CHAR(10);"
     "flgT INTEGER; flgU INTEGER; flgV INTEGER; flgW INTEGER; flgBumon INTEGER;"
     "Bumonmei CHAR(20); naitoriBumonmei CHAR(20);"},
    {"WKTBL", "SNo", {},
     "SNo INTEGER; kamokumei VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "FlgD INTEGER; FlgE INTEGER; FlgF INTEGER; FlgG INTEGER; FlgH INTEGER; kin{1..4} MONEY;"
     "Memo VARCHAR(50);"},
    {"WKTBL0", "renNo", {}, "renNo SMALLINT; code1 VARCHAR(5); F SMALLINT;"},
    {"WKTBL1", "code1;renNo", {}, "code1 VARCHAR(5); renNo SMALLINT; code2 VARCHAR(5); F SMALLINT;"},
    {"Wktbl4", "tekiyoumei", {},
     "tekiyoumei VARCHAR(40); kurikoshi MONEY; Lkin MONEY; Rkin MONEY; zandaka MONEY;"
     "kensu INTEGER;"},
    {"WTBL", "code", {},
     "code VARCHAR(5); kamoku VARCHAR(40); FlgA INTEGER; FlgB INTEGER; FlgC INTEGER;"
     "FlgE INTEGER; codeL VARCHAR(5); kamokuL VARCHAR(40); codeR VARCHAR(5);"
     "kamokuR VARCHAR(40);"},
    {"WTBL10", "SNo", {},
     "SNo AUTOINC; BumonCD INTEGER; denpyoNo INTEGER; denpyoSub INTEGER; LkamokuCD VARCHAR(14);"
     "RkamokuCD VARCHAR(14); LHkamokuCD VARCHAR(14); RHkamokuCD VARCHAR(14); hizuke DATE;"
     "Lkingaku MONEY; Rkingaku MONEY; Memo VARCHAR(20);"},
    {"WTBL2", "", {},
     "SNo INTEGER; Denpyou_No INTEGER; hizuke DATE; tekiyou1 VARCHAR(50); tekiyou2 VARCHAR(50);"
     "Ahojokamoku VARCHAR(20); Lkingaku MONEY; Rkingaku MONEY; zandaka MONEY;"
     "aitekamoku VARCHAR(40); aiteCode VARCHAR(5); Bhojokamoku VARCHAR(20); Flg SMALLINT;"
     "Sub_No SMALLINT; Bumonmei VARCHAR(14); zei VARCHAR(10);"},
    {"WTBL2B", "Code;SNo", {},
     "Code INTEGER; SNo INTEGER; kamoku VARCHAR(40); Denpyou_No INTEGER; denpyou_Sub INTEGER;"
     "hizuke DATE; tekiyou1 VARCHAR(82); tekiyou2 VARCHAR(40); Lkingaku MONEY;"
     "Rkingaku MONEY; zandaka MONEY; aiteCode VARCHAR(5); aitekamoku VARCHAR(40); FlgC INTEGER;"},
    {"WTBL8", "SNo1;SNo2;Sub_No", {{"hizuke", "hizuke"}},
     "SNo1 INTEGER; SNo2 INTEGER; Sub_No INTEGER; hizuke DATE; Lcode VARCHAR(5); Rcode VARCHAR(5);"
     "LHcode VARCHAR(3); RHcode VARCHAR(3); Lkamoku VARCHAR(40); Rkamoku VARCHAR(40);"
     "LHkamoku VARCHAR(20); RHkamoku VARCHAR(20); Lkingaku MONEY; Rkingaku MONEY;"
     "tekiyou1 VARCHAR(40); tekiyou2 VARCHAR(40); Bumonmei VARCHAR(40); LflgS SMALLINT;"
     "RflgS SMALLINT; FlgT SMALLINT; FlgU SMALLINT; FlgV SMALLINT; FlgW SMALLINT;"},
    {"WTBL9", "SNo", {},
     "SNo INTEGER; Lcode VARCHAR(5); Lkamoku VARCHAR(40); Lkin{1..4} MONEY; Rcode VARCHAR(5);"
     "Rkamoku VARCHAR(40); Rkin{1..4} MONEY; LflgA SMALLINT; LflgB SMALLINT; LflgC SMALLINT;"
     "LflgD SMALLINT; LflgE SMALLINT; LflgF SMALLINT; RflgA SMALLINT; RflgB SMALLINT;"
     "RflgC SMALLINT; RflgD SMALLINT; RflgE SMALLINT; RflgF SMALLINT;"},
    {"Mhojokamoku", "B_ID;kamoku_CD;hojo_CD", {},
     "B_ID SMALLINT; kamoku_CD VARCHAR(5); hojo_CD VARCHAR(3); 補助科目名 VARCHAR(20);"
     PEL_HOJO_AMOUNTS},
    kKamoku3,
};

}  // namespace

std::span<const TableText> programTables() { return kProgram; }
std::span<const TableText> dataTables() { return kData; }
std::span<const TableText> workTables() { return kWork; }
const TableText& kamoku3() { return kKamoku3; }

}  // namespace pel::schema::text
