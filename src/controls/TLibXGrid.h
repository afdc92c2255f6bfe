#pragma once
// The grid with exports: its rows to a text file (CopyCsvFile) and to a formatted spreadsheet
// (CopyExcel), which is then opened with the desktop's default handler.
#include "controls/TLibGrid.h"

#include <QFont>
#include <QStringList>

namespace pel::controls {

enum class TPageOrientation { xlPortrait, xlLandscape };

// The folder of the program file; the export file lies in its "CSV" subfolder when there is one.
// The start-up sets it; by default the folder of the running executable.
void setProgramFolder(const QString& folder);
QString programFolder();

class TLibXGrid : public TLibGrid {
    Q_OBJECT
public:
    explicit TLibXGrid(QWidget* parent = nullptr);
    ~TLibXGrid() override;

    QStringList FileString;
    bool CancelFlg = false;
    bool FColumnName = true;
    bool FShowErrDlg = true;
    bool FAutoFit = true;
    QString FSheetName;
    QFont FCellFont;
    QColor FCellFontColor;  // invalid: the sheet's default
    // Excel's border weights: 1 hairline, 2 thin, -4138 medium, 4 thick; 0 draws no frame.
    int FCellBorderWeight = 2;
    QColor FCellBorderColor = Qt::black;
    QColor FCellColor;       // invalid: no fill
    QColor FCellTitleColor;  // invalid: no fill
    TPageOrientation FPageOrientation = TPageOrientation::xlPortrait;
    QString FCSVFileName;
    int FCSVRecmax = 0;
    QString FCSVCommaText = QStringLiteral("\t");

    // Writes the rows to FCSVFileName (UTF-16 LE with BOM, CR LF, every value in double quotes,
    // separated by FCSVCommaText). Returns the lines written, header included; the negative of
    // that when the user cancelled (the lines so far are kept in the file); 0 when nothing could
    // be written.
    int CopyCsvFile();
    // Exports the rows as CopyCsvFile does, then writes them as a spreadsheet beside the text
    // file and opens it. True when the spreadsheet was written and opened.
    bool CopyExcel();
    // The cancel button of the progress window.
    void ProButtonClick() { CancelFlg = true; }
    // The spreadsheet file CopyExcel writes.
    QString excelFileName() const;

signals:
    // After each record written by CopyCsvFile.
    void csvProgress(int done, int total);

private:
    bool writeExcelFromLines(const QString& path, QString* error);
    void error(const QString& text);
};

}  // namespace pel::controls
