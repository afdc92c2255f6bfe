/*
 * Exports the grid's dataset. CopyCsvFile walks the records from the first and collects one line
 * per record in FileString, with a header line first when FColumnName is set, then saves the lines
 * as a UTF-16 text file at FCSVFileName. CopyExcel runs that export and splits FileString's lines
 * back into values. It passes them to writeGridSheet with column widths, numeric flags and the
 * F-style settings, then opens the spreadsheet. The file's folder comes from programFolder when a
 * grid is built.
 */
#include "controls/TLibXGrid.h"

#include "controls/DocumentOpener.h"
#include "controls/ExportProgress.h"
#include "controls/FocusNav.h"
#include "controls/GridModel.h"
#include "controls/GridSheet.h"
#include "platform/db/Dataset.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStringEncoder>
#include <utility>

namespace pel::controls {
namespace {
// One folder shared by every grid; it stays empty until setProgramFolder is called.
QString& programFolderRef() {
    static QString folder;
    return folder;
}

QString quoted(const QString& v) {
    // A quote inside a value is doubled, so that a spreadsheet reads the value back whole.
    return u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// FCellBorderWeight holds Excel's border weights: 1 hairline, 2 thin, -4138 medium, 4 thick.
// Any other value draws the ordinary thin frame rather than none at all.
sheet::CellFormat::Line borderLine(int weight) {
    switch (weight) {
        case 1: return sheet::CellFormat::Line::Hair;
        case -4138: return sheet::CellFormat::Line::Medium;
        case 4: return sheet::CellFormat::Line::Thick;
        default: return sheet::CellFormat::Line::Thin;
    }
}

// Replaces the file with the lines in UTF-16 LE: a byte-order mark first and CR LF after each
// line. Returns false when the file cannot be opened or fully written.
bool saveUtf16(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QByteArray bytes = enc.encode(QString());
    for (const QString& l : lines) bytes += enc.encode(l + QStringLiteral("\r\n"));
    // When nothing was encoded (no lines), the two-byte mark is written by hand, so even the empty
    // file CopyCsvFile creates first reads as UTF-16.
    if (bytes.isEmpty()) bytes = QByteArray("\xFF\xFE", 2);
    return f.write(bytes) == bytes.size() && f.flush();
}
}  // namespace

void setProgramFolder(const QString& folder) { programFolderRef() = folder; }

QString programFolder() {
    const QString& f = programFolderRef();
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

TLibXGrid::TLibXGrid(QWidget* parent) : TLibGrid(parent) {
    const QDir dir(programFolder());
    // The path is fixed when the grid is built. For example, program folder P gives
    // P/CSV/TMP$$$.CSV when P holds a CSV folder, otherwise P/TMP$$$.CSV.
    FCSVFileName = dir.exists(QStringLiteral("CSV")) ? dir.filePath(QStringLiteral("CSV/TMP$$$.CSV"))
                                                    : dir.filePath(QStringLiteral("TMP$$$.CSV"));
}

TLibXGrid::~TLibXGrid() = default;

void TLibXGrid::error(const QString& text) {
    if (!FShowErrDlg) return;
    beep();
    ui::Prompt::error(text, this);
}

int TLibXGrid::CopyCsvFile() {
    // The progress window is owned here and reset before each error message. Its cancel button
    // only sets CancelFlg, which the record loop checks after processing events.
    auto progress = std::make_unique<ExportProgress>(window(), QString(), QStringLiteral("準備中"), true);
    connect(progress->cancelButton(), &QPushButton::clicked, this, &TLibXGrid::ProButtonClick);
    CancelFlg = false;
    FileString.clear();
    ensureColumns();
    int count = 0;

    db::Dataset* ds = dataset();
    // Only an open dataset at rest (browsing, not editing or inserting) is exported.
    if (!ds || !ds->isActive() || ds->state() != db::Dataset::State::Browse) {
        progress.reset();
        error(QStringLiteral("出力するデータがありません。"));
        return 0;
    }
    // The file is created empty first, so a path that cannot be written fails before any record is
    // read.
    if (!saveUtf16(FCSVFileName, {})) {
        progress.reset();
        error(QStringLiteral("ＣＳＶファイルが作成できません。"));
        return 0;
    }

    const QList<int> cols = shownColumns();
    // One line: each shown column's value, spaces trimmed, quoted, joined by FCSVCommaText.
    auto line = [&](auto valueOf) {
        QStringList values;
        for (int c : cols) values << quoted(text::TrimSpaces(valueOf(c)));
        return values.join(FCSVCommaText);
    };

    DatasetModel* m = datasetModel();
    // Tells the catch block whether controls and the busy flag must be restored.
    bool rowLoop = false;
    try {
        if (FColumnName) {
            FileString << line([&](int c) {
                return m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            });
            ++count;
        }
        rowLoop = true;
        ds->disableControls();
        m->busy = true;
        ds->first();
        const int total = ds->recordCount();
        progress->setMaximum(total);
        int done = 0;
        while (!ds->isEmpty() && !ds->eof()) {
            progress->step();
            if (done % 10 == 0) progress->setLabel(QStringLiteral("%1 / %2").arg(done).arg(total));
            progress->processEvents();
            if (CancelFlg) {
                // A cancel makes the count negative; for example, a header and 5 records give -6.
                // The lines collected so far are still saved below.
                count = -count;
                break;
            }
            FileString << line([&](int c) { return m->currentDisplayText(c); });
            ++count;
            ++done;
            emit csvProgress(done, total);
            ds->next();
        }
        progress->setLabel(QStringLiteral("%1 / %2").arg(done).arg(total));
        // The grid is restored before the save, so a failed save leaves it usable.
        ds->first();
        m->busy = false;
        ds->enableControls();
        rowLoop = false;
        m->reload();
        // A failed save becomes an exception so the catch block reports it like a dataset error.
        if (!saveUtf16(FCSVFileName, FileString)) throw db::DbError(QStringLiteral("save"));
    } catch (const std::exception&) {
        if (rowLoop) {
            m->busy = false;
            ds->enableControls();
            m->reload();
        }
        progress.reset();
        error(QStringLiteral("ＣＳＶ出力中にエラーが発生しました。"));
        return 0;
    }
    return count;
}

// The spreadsheet lies beside the text file with the last suffix replaced: CSV/TMP$$$.CSV gives
// CSV/TMP$$$.xlsx.
QString TLibXGrid::excelFileName() const {
    const QFileInfo fi(FCSVFileName);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".xlsx"));
}

bool TLibXGrid::writeExcelFromLines(const QString& path, QString* errorText) {
    // The lines as CopyCsvFile wrote them: quoted values separated by FCSVCommaText.
    auto split = [this](const QString& l) {
        QStringList out;
        for (QString v : l.split(FCSVCommaText)) {
            if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) v = v.mid(1, v.size() - 2);
            out << v.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        return out;
    };
    const QList<int> cols = shownColumns();
    QList<GridSheetColumn> columns;
    // Titles come from the header line only when FColumnName wrote one.
    QStringList titles = FColumnName && !FileString.isEmpty() ? split(FileString.first()) : QStringList();
    for (int i = 0; i < cols.size(); ++i) {
        GridSheetColumn sc;
        sc.title = titles.value(i);
        sc.width = qMax(1, std::as_const(*this).gridColumn(cols[i]).width);
        // A title ending in "." marks a text column: its cells stay text whatever they look like.
        sc.numeric = datasetModel()->isNumericColumn(cols[i]) && !sc.title.endsWith(u'.');
        columns << sc;
    }
    QList<QStringList> rows;
    for (int i = FColumnName ? 1 : 0; i < FileString.size(); ++i) rows << split(FileString[i]);
    GridSheetStyle style;
    style.sheetName = FSheetName;
    style.header = FColumnName;
    style.border = FCellBorderWeight != 0;
    style.borderLine = borderLine(FCellBorderWeight);
    style.borderColor = FCellBorderColor;
    style.cellColor = FCellColor;
    style.titleColor = FCellTitleColor;
    style.font = FCellFont;
    style.useFont = true;
    style.fontColor = FCellFontColor;
    style.autoFit = FAutoFit;
    style.landscape = FPageOrientation == TPageOrientation::xlLandscape;
    // A named sheet prints its name at the top of every page.
    if (!FSheetName.isEmpty()) style.pageHeader = QStringLiteral("&C&A");
    return writeGridSheet(path, columns, rows, style, errorText);
}

bool TLibXGrid::CopyExcel() {
    const int result = CopyCsvFile();
    FCSVRecmax = result;
    // FCSVRecmax keeps the line count, header included. A cancelled (negative) or empty export
    // writes no spreadsheet.
    if (result <= 0) return false;
    std::unique_ptr<ExportProgress> progress =
        std::make_unique<ExportProgress>(window(), QStringLiteral("データ出力中"),
                                         QStringLiteral("Excel 読み込み中"), false);
    progress->setMaximum(10);
    const QString path = excelFileName();
    QString why;
    const bool written = writeExcelFromLines(path, &why);
    progress.reset();
    if (!written) {
        error(QStringLiteral("Ｅｘｃｅｌ出力中にエラーが発生しました。"));
        return false;
    }
    if (!openDocument(path)) {
        error(QStringLiteral("Ｍｉｃｒｏｓｏｆｔ Ｅｘｃｅｌ が見つかりません。\n\nインストール後、再起動して下さい。"));
        return false;
    }
    return true;
}

}  // namespace pel::controls
