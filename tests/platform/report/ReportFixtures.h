#pragma once
// Shared data for the report tests: a ledger-like report over in-memory tables and helpers that
// read exported files back.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <ostream>

#include "platform/report/Report.h"
#include "common/Waits.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace reporttest {

inline QString fixture(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/reports/") + name; }

inline QByteArray sealPng() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 4));
    p.drawEllipse(4, 4, 56, 56);
    p.drawLine(20, 32, 44, 32);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Amounts of ledger row i (1-based): every fifth debit is zero, every seventh (from 3) negative.
inline double debitOf(int i) { return i % 5 == 0 ? 0 : (i % 7 == 3 ? -100.0 * i : 1000.0 * i); }
inline double creditOf(int i) { return i % 2 ? 0 : 250000.0 + i; }

// The ledger template with its data: group "11110" of 60 rows (two pages), group "22220" of 10.
struct Ledger {
    pel::report::Report report;
    std::shared_ptr<pel::report::MemoryTable> head, rows, subs;

    explicit Ledger(int groupA = 60, int groupB = 10) {
        QString err;
        if (!report.load(fixture("ledger.json"), &err)) throw std::runtime_error(err.toStdString());
        head = std::make_shared<pel::report::MemoryTable>(QStringList{"法人名", "至期日", "印影1"});
        head->addRow({QStringLiteral("学校法人テスト学園"), QStringLiteral("2025-03-31"), sealPng()});
        rows = std::make_shared<pel::report::MemoryTable>(
            QStringList{"Bumonmei", "code", "kamoku", "Lkingaku", "Rkingaku", "FlgA"});
        for (int i = 1; i <= groupA + groupB; ++i)
            rows->addRow({i <= groupA ? "11110" : "22220", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("科目%1").arg(i / 10), debitOf(i), creditOf(i), i % 10 == 0 ? 3 : 0});
        subs = std::make_shared<pel::report::MemoryTable>(QStringList{"code", "補助科目名", "kingaku"});
        subs->addRow({"0003", QStringLiteral("普通預金Ａ"), 1111111.0});
        subs->addRow({"0003", QStringLiteral("普通預金Ｂ"), 2222222.0});
        subs->addRow({"0005", QStringLiteral("定期預金Ｃ"), 3333333.0});
        report.setDataSource("frxDBDatasetHead", head);
        report.setDataSource("frxDBDataset1", rows);
        report.setDataSource("frxDBDataset5b", subs);
        report.setMasterDetail("frxDBDataset5b", "frxDBDataset1", {{"code", "code"}});
    }
};

// The text of a PDF as pdftotext gives it back, each page ended by a form feed: laid out as
// printed, or in reading order when layout is false.
inline QString pdfText(const QString& pdf, bool layout = true) {
    QStringList args{"-enc", "UTF-8", pdf, "-"};
    if (layout) args.prepend("-layout");
    QProcess p;
    p.start("pdftotext", args);
    p.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF as pdftotext lays it out.
inline QStringList pdfPages(const QString& pdf) {
    QStringList pages = pdfText(pdf).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The printed lines of a PDF as pdftotext lays them out: blanks (full-width ones included) as one,
// each line trimmed, empty lines left out.
inline QStringList pdfLines(const QString& pdf) {
    QStringList lines;
    for (const QString& l : pdfText(pdf).split(QChar('\n')))
        if (const QString s = l.simplified(); !s.isEmpty()) lines << s;
    return lines;
}

// Text compared the way pdftotext gives it back: runs of blanks, full-width ones included, as one
// blank. Characters are compared as they are: the PDF must name 人 as 人, not as its radical.
inline QString plain(const QString& s) {
    QString n = s;
    n.replace(QChar(0x3000), QChar(' '));
    n.replace(QRegularExpression("[ \\t]+"), " ");
    return n;
}

inline QString unzipPart(const QString& zip, const QString& part) {
    QProcess p;
    p.start("unzip", {"-p", zip, part});
    p.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace reporttest
