#pragma once
// The preview window of a prepared report: pages, zoom, page navigation, print (print dialog on
// the default printer), export to PDF and to a spreadsheet file, which is opened when the export
// ends. Nothing is printed without it.
//
// The window's size and zoom are kept per template through a store the application provides (the
// program keeps its options in its own tables, never in the desktop's settings); without one they
// live in memory for the session.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

#include "platform/report/Document.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace pel::report {

struct PreviewSettings {
    int zoom = 0;          // percent; 0: whole page width, -1: whole page
    QByteArray geometry;   // QWidget::saveGeometry()
};

struct PreviewSettingsStore {
    std::function<std::optional<PreviewSettings>(const QString& key)> load;
    std::function<void(const QString& key, const PreviewSettings&)> save;
};

class Preview : public QDialog {
    Q_OBJECT
public:
    // key: the template's name (the window settings are kept under it).
    Preview(const Document& doc, const QString& key, QWidget* parent = nullptr);
    ~Preview() override;

    static void setSettingsStore(PreviewSettingsStore store);
    // Opens an exported file; tests replace it. The default opens it with the desktop.
    static void setOpener(std::function<bool(const QString&)> opener);

    int currentPage() const { return page_; }  // 0-based
    void setCurrentPage(int page);
    int zoom() const { return zoom_; }
    void setZoom(int zoom);

    // The toolbar commands. The exports ask for the file name through the prompt and report a
    // failure in a message box.
    void printDocument();
    // Finds the text on the pages after the current one (then from the first page) and shows
    // that page; tells the user when no page has it.
    bool find(const QString& text);
    void exportPdf();
    void exportXlsx();
    // Exports to a given file and opens it; false (after telling the user) on failure.
    bool exportPdfTo(const QString& path);
    bool exportXlsxTo(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    void render();
    void updateControls();

    const Document& doc_;
    QString key_;
    int page_ = 0;
    int zoom_ = 0;
    QScrollArea* scroll_ = nullptr;
    QLabel* canvas_ = nullptr;
    QSpinBox* pageSpin_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QString lastDir_;
};

}  // namespace pel::report
