#include "core/deptsel/BumonChk.h"

#include "core/dm/DM.h"
#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/LibUtil.h"

#include <optional>

namespace pel::core {

namespace {

bool isEmptyValue(const QVariant& v) {
    if (v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().isEmpty();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isEmpty();
    return false;
}

bool alwaysCopied(const QString& field) {
    static const QStringList names{
        QStringLiteral("職印１"), QStringLiteral("職印２"), QStringLiteral("職印３"),
        QStringLiteral("職印４"), QStringLiteral("職印５"), QStringLiteral("image1"),
        QStringLiteral("image2"), QStringLiteral("image3"), QStringLiteral("image4"),
        QStringLiteral("image5")};
    return names.contains(field, Qt::CaseInsensitive);
}

// The same departments under the same names (the choices 集計対象 and 非表示 aside).
bool sameNames(const std::vector<deptsel::BumonRow>& stored, const std::vector<deptsel::BumonRow>& chosen) {
    if (stored.size() != chosen.size()) return false;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i].code != chosen[i].code || stored[i].Bumonmei != chosen[i].Bumonmei) return false;
    return true;
}

}  // namespace

BumonChoice selectBumon(db::Database& aaa, SharedState& st, int code, bool Bchk, int JA) {
    st.BumonCount = int(aaa.rowCount(QStringLiteral("BUMON")));
    auto rows = aaa.rows(QStringLiteral("SELECT code, Bumonmei, F1, F4 FROM BUMON WHERE code = ?"),
                         db::Params{code});
    // An empty department list reads as its empty row: department 0, a total of level 0.
    if (rows.isEmpty()) rows.append(QVariantList{0, QString(), QVariant(), 0});
    const QVariantList& r = rows.first();
    const bool input = r[2].toInt() == 1;
    if (Bchk && !input) return BumonChoice::NotInput;
    st.BumonF4 = r[3].toInt();
    st.InputBumon = input ? 1 : 0;
    st.CurBumonNo = r[0].toInt();
    st.CurBumonCode = QString::number(st.CurBumonNo);
    st.CurBumonMei = text::TrimSpaces(r[1].toString());
    st.SelBumonNo = st.CurBumonNo;
    if (JA == 1) {
        st.CurBumonMei = QStringLiteral("自動按分");
        st.InputBumon = kInputBumonAuto;
    }
    return BumonChoice::Selected;
}

BumonChoice chooseBumon(TDM& dm, int code, bool Bchk) {
    SharedState& st = dm.state();
    if (selectBumon(dm.AAA(), st, code, Bchk, dm.JA) == BumonChoice::NotInput) return BumonChoice::NotInput;
    refreshWorkHead(dm.AAA(), dm.WWW(), st);
    // The copy gives the work head the year's 会計期首 (and dates where it had none).
    dm.forgetPeriod();
    if (st.InputBumon == 0 && dm.heigouShow != 1) return BumonChoice::NeedsMembers;
    return BumonChoice::Selected;
}

TotalMembers storedMembers(db::Database& aaa, const SharedState& st) {
    TotalMembers choice{deptsel::loadBumon(aaa), QStringLiteral("合　計")};
    for (deptsel::BumonRow& r : choice.rows) r.F11.reset();
    const int cur = st.CurBumonCode.toInt();
    for (const deptsel::BumonRow& r : choice.rows)
        if (r.code == cur && QString::number(r.code) == st.CurBumonCode) choice.name = r.Bumonmei;
    deptsel::buildHierarchy(choice.rows, cur);
    return choice;
}

void prepareMembers(TotalMembers& choice, const SharedState& st) {
    const int cur = st.CurBumonCode.toInt();
    deptsel::buildHierarchy(choice.rows, cur);
    for (deptsel::BumonRow& r : choice.rows)
        if (r.code == cur) r.Bumonmei = text::LeftBytes(choice.name, 40);
}

MembersSaved saveTotalMembers(db::Database& aaa, db::Database& www, SharedState& st,
                              const TotalMembers& choice) {
    MembersSaved out;
    try {
        // A locked year (or a view-only login) is still reported on: its choices 集計対象 and
        // 非表示 are held for this program's runs, nothing of the year is written, and only a
        // change of the departments' names is refused. A year that may be written gets the
        // clerk's changed choices (with the marks built from them); a total chosen as stored
        // writes nothing. Either way the runs read the marks of the chosen total built afresh.
        const bool frozen = readLock(aaa).locked || aaa.isReadOnly();
        const std::vector<deptsel::BumonRow> stored = deptsel::storedBumon(aaa);
        if (frozen && !sameNames(stored, choice.rows)) {
            const QString table = QStringLiteral("BUMON");
            out.refusal = aaa.isReadOnly()
                              ? QStringLiteral("読み取り専用のため書き込みできません。(%1)").arg(table)
                              : lockRefusalFor(aaa, table);
            return out;
        }
        const int total = st.CurBumonCode.toInt();
        if (frozen) {
            deptsel::holdRunChoices(aaa, total, choice.rows);
        } else {
            if (!deptsel::sameChoices(stored, choice.rows)) deptsel::saveBumon(aaa, choice.rows);
            deptsel::holdRunMarks(aaa, total);
        }
        setWorkHeadShisetsu(www, choice.name);
    } catch (const db::DbError& e) {
        out.errorText = e.message();
        return out;
    }
    st.CurBumonMei = choice.name;
    out.saved = true;
    return out;
}

void refreshWorkHead(db::Database& aaa, db::Database& www, SharedState& st) {
    const QString head = QStringLiteral("head");
    const QList<db::FieldDef> workFields = www.fields(head);

    QHash<QString, QVariant> year;  // by lower-case name, stored form
    {
        auto q = aaa.query(QStringLiteral("SELECT * FROM head LIMIT 1"));
        if (q.next())
            for (int i = 0; i < q.columnCount(); ++i) year.insert(q.columnName(i).toLower(), q.value(i));
    }
    auto yearValue = [&](const QString& name) { return year.value(name.toLower()); };

    db::Transaction t(www);
    qint64 rowid = 0;
    QHash<QString, QVariant> work;
    {
        auto q = www.query(QStringLiteral("SELECT rowid, * FROM head LIMIT 1"));
        if (q.next()) {
            rowid = q.toInt(0);
            for (int i = 1; i < q.columnCount(); ++i) work.insert(q.columnName(i).toLower(), q.value(i));
        }
    }

    QStringList names;
    db::Params params;
    for (const db::FieldDef& f : workFields) {
        const QString key = f.name.toLower();
        QVariant v = work.value(key);
        const bool inYear = year.contains(key);
        if (key == QStringLiteral("法人名")) {
            v = db::Database::toStorage(f, st.HoujinMei);
        } else if (key == QStringLiteral("施設名")) {
            v = db::Database::toStorage(f, text::TrimSpaces(st.CurBumonMei));
        } else if (inYear && (alwaysCopied(f.name) || key == QStringLiteral("会計期首") ||
                              isEmptyValue(v))) {
            v = yearValue(f.name);
            if (!v.isNull() && f.type != db::FieldType::Blob)
                v = db::Database::toStorage(f, db::Database::fromStorage(f, v));
        } else {
            continue;
        }
        // A value the head holds already is left alone: a selection that changes nothing is no
        // change of the work folder, so the last period run's tables stay current.
        if (rowid != 0 && work.contains(key) && work.value(key).isNull() == v.isNull() && work.value(key) == v)
            continue;
        names << db::Database::quoteIdent(f.name);
        params.add(v);
    }
    if (rowid != 0 && names.isEmpty()) {
        // Nothing to write.
    } else if (rowid != 0) {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = ?");
        params.add(rowid);
        www.exec(QStringLiteral("UPDATE head SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", "))),
                 params);
    } else if (!names.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        www.exec(QStringLiteral("INSERT INTO head (%1) VALUES (%2)")
                     .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 params);
    }
    t.commit();

    st.HeadPM1 = yearValue(QStringLiteral("PM1")).toInt();
    st.WarekiFlg = yearValue(QStringLiteral("PM2")).toInt();
    st.KisyuDate = QDate::fromString(yearValue(QStringLiteral("会計期首")).toString(), Qt::ISODate);
}

void setWorkHeadShisetsu(db::Database& www, const QString& name) {
    db::Transaction t(www);
    const QList<QVariantList> head = www.rows(QStringLiteral("SELECT rowid, \"施設名\" FROM head LIMIT 1"));
    QVariant v = text::TrimSpaces(name);
    if (auto f = www.field(QStringLiteral("head"), QStringLiteral("施設名"))) v = db::Database::toStorage(*f, v);
    if (head.isEmpty()) {
        www.exec(QStringLiteral("INSERT INTO head (\"施設名\") VALUES (?)"), db::Params{v});
    } else {
        // The name the head holds already is not written again: that would be a change of the
        // work folder, and the next period run could not take up the last one's tables.
        const QVariant& now = head.first().value(1);
        if (now.isNull() != v.isNull() || now.toString() != v.toString())
            www.exec(QStringLiteral("UPDATE head SET \"施設名\" = ? WHERE rowid = ?"),
                     db::Params{v, head.first().value(0)});
    }
    t.commit();
}

}  // namespace pel::core
