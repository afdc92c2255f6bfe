#pragma once
// A departments-like table in a temporary database, a grid over it on a shown form, and helpers to
// type into the grid as a user does.
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "controls/TLibXGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

namespace gridtest {

using pel::controls::TLibXGrid;
using pel::db::Database;
using pel::db::Dataset;

inline void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        int key = 0;
        if (c.unicode() < 0x80 && c.isPrint()) key = c.toUpper().unicode();
        // The grid opens its editor on the first key and hands the key on; later keys go to the
        // editor, which has the focus then.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

inline void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(target, &press);
}

inline void wheel(QWidget* target, int delta) {
    QWheelEvent ev(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
}

struct GridFixture {
    peltest::TempDir tmp;
    Database db;
    std::unique_ptr<Dataset> ds;
    QWidget form;
    TLibXGrid* grid = nullptr;
    QWidget* after = nullptr;  // another control on the form

    // rows: code, name, amount
    explicit GridFixture(int rows = 5) {
        db.open(tmp.sub(QStringLiteral("data"), true));
        pel::db::TableDef t;
        t.name = QStringLiteral("BUMON");
        t.fields = {pel::db::Int(QStringLiteral("code")), pel::db::VarChar(QStringLiteral("Bumonmei"), 40),
                    pel::db::VarChar(QStringLiteral("Ccode"), 10), pel::db::Money(QStringLiteral("Kingaku")),
                    pel::db::Small(QStringLiteral("F1"))};
        t.key = {QStringLiteral("code")};
        db.createTable(t);
        pel::db::Transaction tr(db);
        for (int i = 1; i <= rows; ++i)
            db.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, Ccode, Kingaku, F1) VALUES (?,?,?,?,?)"),
                    {i, QStringLiteral("部門%1").arg(i), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                     i * 1000.5, i % 2});
        tr.commit();
        ds = std::make_unique<Dataset>(db);
        ds->setTableName(QStringLiteral("BUMON"));
        ds->open();
    }

    // The grid on a shown, active form, columns code (read-only), name, amount.
    void show() {
        auto* lay = new QVBoxLayout(&form);
        grid = new TLibXGrid(&form);
        lay->addWidget(grid);
        after = new QWidget(&form);
        after->setFocusPolicy(Qt::StrongFocus);
        lay->addWidget(after);
        grid->setDataset(ds.get());
        grid->addColumn(QStringLiteral("code"), QStringLiteral("コード"), 5).readOnly = true;
        grid->addColumn(QStringLiteral("Bumonmei"), QStringLiteral("部門の名称"), 30);
        grid->addColumn(QStringLiteral("Kingaku"), QStringLiteral("金額"), 12, QStringLiteral("#,##0.##"));
        form.resize(500, 300);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(peltest::waitActive(&form));
        grid->setFocus();
    }

    QString stored(int code, const char* field) {
        return db.scalar(QStringLiteral("SELECT %1 FROM BUMON WHERE code=?").arg(QLatin1String(field)), {code})
            .toString();
    }
    qint64 rowCount() { return db.rowCount(QStringLiteral("BUMON")); }
};

}  // namespace gridtest
