/*
 * Shows one page of a Document at a time as a pixmap in a scroll area, with a toolbar for
 * printing, PDF and spreadsheet export, page navigation, zoom and text search. Every page change
 * (buttons, spin box, keys, find) goes through setCurrentPage, which clamps the page, resyncs the
 * controls and calls render. Zoom changes go through setZoom. Zoom and window geometry are loaded
 * under the template key in the constructor and saved in done, through an installed store or an
 * in-process hash. A successfully exported file is handed to a replaceable opener.
 */
#include "platform/report/ui/Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "platform/shell/Shell.h"
#include "platform/ui/DialogProgress.h"
#include "platform/ui/Prompt.h"

namespace pel::report {

namespace {

// Function-local static created on first use and shared by every Preview in the process;
// setSettingsStore replaces it for all later loads and saves.
PreviewSettingsStore& store() {
    static PreviewSettingsStore s;
    return s;
}

// Fallback used only when the store lacks the matching function; load and save are checked
// separately. It lasts for the process, so settings survive between dialogs but not restarts.
QHash<QString, PreviewSettings>& memoryStore() {
    static QHash<QString, PreviewSettings> m;
    return m;
}

std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> o = [](const QString& path) { return pel::shell::OpenDocument(path); };
    return o;
}

// An installed load function's answer is final, even nullopt; the hash is consulted only when no
// load function is set.
std::optional<PreviewSettings> loadSettings(const QString& key) {
    if (store().load) return store().load(key);
    auto it = memoryStore().constFind(key);
    if (it == memoryStore().constEnd()) return std::nullopt;
    return it.value();
}

void saveSettings(const QString& key, const PreviewSettings& s) {
    if (store().save)
        store().save(key, s);
    else
        memoryStore().insert(key, s);
}

// Combo entries in display order. The int becomes the item's data and is read back by setZoom: -1
// fits the whole page, 0 fits the page width, and a positive value is a percentage of the screen
// DPI.
const struct {
    const char16_t* caption;
    int zoom;
} kZooms[] = {{u"ページ全体", -1}, {u"ページ幅", 0}, {u"50%", 50},  {u"75%", 75},
              {u"100%", 100},      {u"150%", 150},  {u"200%", 200}};

}  // namespace

void Preview::setSettingsStore(PreviewSettingsStore s) { store() = std::move(s); }

void Preview::setOpener(std::function<bool(const QString&)> o) {
    // An empty function restores the default, so exportPdfTo and exportXlsxTo never call an empty
    // opener.
    opener() = o ? std::move(o) : [](const QString& path) { return pel::shell::OpenDocument(path); };
}

Preview::Preview(const Document& doc, const QString& key, QWidget* parent) : QDialog(parent), doc_(doc), key_(key) {
    setWindowTitle(QStringLiteral("プレビュー"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("印刷"), [this] { printDocument(); })->setObjectName("printButton");
    button(QStringLiteral("PDF出力"), [this] { exportPdf(); })->setObjectName("pdfButton");
    button(QStringLiteral("Excel出力"), [this] { exportXlsx(); })->setObjectName("xlsxButton");
    bar->addSpacing(16);
    button(QStringLiteral("|◀"), [this] { setCurrentPage(0); })->setObjectName("firstButton");
    button(QStringLiteral("◀"), [this] { setCurrentPage(page_ - 1); })->setObjectName("prevButton");
    pageSpin_ = new QSpinBox(this);
    pageSpin_->setObjectName("pageSpin");
    // The upper bound is at least 1 so that an empty document still gets a valid range.
    pageSpin_->setRange(1, std::max(1, doc_.pageCount()));
    // The spin box is 1-based and pages are 0-based. updateControls blocks this signal while it
    // sets the value, so its updates do not re-enter setCurrentPage.
    connect(pageSpin_, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    bar->addWidget(pageSpin_);
    pageCount_ = new QLabel(this);
    bar->addWidget(pageCount_);
    button(QStringLiteral("▶"), [this] { setCurrentPage(page_ + 1); })->setObjectName("nextButton");
    button(QStringLiteral("▶|"), [this] { setCurrentPage(doc_.pageCount() - 1); })->setObjectName("lastButton");
    bar->addSpacing(16);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("zoomBox");
    for (const auto& z : kZooms) zoomBox_->addItem(QString::fromUtf16(z.caption), z.zoom);
    // activated fires only on a user choice, not on setCurrentIndex, so setZoom selecting an entry
    // does not loop back here.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toInt()); });
    bar->addWidget(zoomBox_);
    bar->addSpacing(16);
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName("findEdit");
    findEdit_->setPlaceholderText(QStringLiteral("検索"));
    findEdit_->setMaximumWidth(160);
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { find(findEdit_->text()); });
    bar->addWidget(findEdit_);
    button(QStringLiteral("検索"), [this] { find(findEdit_->text()); })->setObjectName("findButton");
    bar->addStretch();
    button(QStringLiteral("閉じる"), [this] { reject(); })->setObjectName("closeButton");

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new QLabel;
    canvas_->setObjectName("canvas");
    scroll_->setWidget(canvas_);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(scroll_, 1);

    resize(900, 700);
    // The saved zoom is applied before the first render. An empty geometry is skipped and the
    // 900×700 size kept.
    if (auto s = loadSettings(key_)) {
        zoom_ = s->zoom;
        if (!s->geometry.isEmpty()) restoreGeometry(s->geometry);
    }
    // A zoom with no matching entry leaves the box on its first item, while zoom_ keeps the saved
    // value.
    for (int i = 0; i < zoomBox_->count(); ++i)
        if (zoomBox_->itemData(i).toInt() == zoom_) zoomBox_->setCurrentIndex(i);
    updateControls();
    render();
}

Preview::~Preview() = default;

void Preview::done(int r) {
    // Reached for accept, reject and closing the window alike, so the settings are saved however
    // the dialog ends.
    saveSettings(key_, PreviewSettings{zoom_, saveGeometry()});
    QDialog::done(r);
}

void Preview::setCurrentPage(int page) {
    if (doc_.pageCount() == 0) return;
    page = std::clamp(page, 0, doc_.pageCount() - 1);
    // The page already shown is not rendered again while the canvas holds a pixmap; only the
    // controls are resynced, which resets a spin value that was clamped.
    if (page == page_ && canvas_->pixmap().isNull() == false) {
        updateControls();
        return;
    }
    page_ = page;
    updateControls();
    render();
    // Each new page is shown from its top.
    scroll_->verticalScrollBar()->setValue(0);
}

void Preview::setZoom(int zoom) {
    zoom_ = zoom;
    for (int i = 0; i < zoomBox_->count(); ++i)
        if (zoomBox_->itemData(i).toInt() == zoom_) zoomBox_->setCurrentIndex(i);
    render();
}

void Preview::updateControls() {
    // Prevents valueChanged from calling setCurrentPage again.
    const QSignalBlocker block(pageSpin_);
    pageSpin_->setValue(page_ + 1);
    pageCount_->setText(QStringLiteral("/ %1").arg(doc_.pageCount()));
}

void Preview::render() {
    if (doc_.pageCount() == 0) {
        canvas_->setText(QStringLiteral("印刷するページがありません。"));
        canvas_->adjustSize();
        return;
    }
    // The page size is in millimetres. A percentage zoom scales the screen DPI, so 150% at 96 DPI
    // gives 144. Fit modes derive the DPI from the viewport less a 20 px margin, with a floor of
    // 20. For example, a 210 mm wide page in an 800 px viewport gives (800-20)/(210/25.4) ≈ 94.3
    // DPI.
    const QSizeF mm = doc_.pages[size_t(page_)].size;
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    double dpi = screenDpi * (zoom_ > 0 ? zoom_ / 100.0 : 1.0);
    const QSize view = scroll_->viewport()->size();
    if (zoom_ == 0) dpi = std::max(20.0, (view.width() - 20) / (mm.width() / 25.4));
    if (zoom_ == -1)
        dpi = std::max(20.0, std::min((view.width() - 20) / (mm.width() / 25.4), (view.height() - 20) / (mm.height() / 25.4)));
    // The image is rendered at DPI × ratio and tagged with that ratio, so its logical size is
    // unchanged but it stays sharp on high-DPI screens. At ratio 2, 96 DPI renders at 192.
    const double ratio = devicePixelRatioF();
    QImage img = doc_.pageImage(page_, dpi * ratio);
    img.setDevicePixelRatio(ratio);
    canvas_->setPixmap(QPixmap::fromImage(img));
    canvas_->adjustSize();
}

void Preview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Only the fit modes depend on the viewport size, so fixed percentages skip the costly
    // re-render.
    if (zoom_ <= 0) render();
}

// PageUp and PageDown are always taken. Home and End are taken only with Ctrl; otherwise they pass
// to QDialog.
void Preview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown: setCurrentPage(page_ + 1); return;
        case Qt::Key_PageUp: setCurrentPage(page_ - 1); return;
        case Qt::Key_Home:
            if (e->modifiers() & Qt::ControlModifier) {
                setCurrentPage(0);
                return;
            }
            break;
        case Qt::Key_End:
            if (e->modifiers() & Qt::ControlModifier) {
                setCurrentPage(doc_.pageCount() - 1);
                return;
            }
            break;
        default: break;
    }
    QDialog::keyPressEvent(e);
}

bool Preview::find(const QString& text) {
    const QString needle = text.trimmed();
    if (needle.isEmpty() || doc_.pageCount() == 0) return false;
    const int n = doc_.pageCount();
    // k runs from 1 to n, so the search starts after the current page, wraps, and checks the
    // current page last. With n=5 and page_=3 the order is 4, 0, 1, 2, 3.
    for (int k = 1; k <= n; ++k) {
        const int p = (page_ + k) % n;
        if (doc_.pageText(p).contains(needle, Qt::CaseInsensitive)) {
            setCurrentPage(p);
            return true;
        }
    }
    pel::ui::Prompt::info(QStringLiteral("「%1」は見つかりません。").arg(needle), this);
    return false;
}

void Preview::printDocument() {
    if (doc_.pageCount() == 0) return;
    QPrinter printer(QPrinter::HighResolution);  // the default printer
    printer.setFullPage(true);
    printer.setDocName(key_);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, doc_.pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (dlg.exec() != QDialog::Accepted) return;
    // The bounds stay 0 for other ranges. Otherwise they are 1-based like the dialog's, so the
    // 0-based page_ is converted.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = page_ + 1;
    }
    // The progress dialog lives only for the print call.
    ui::DialogProgress progress(this);
    doc_.print(printer, from, to, &progress);
}

void Preview::exportPdf() {
    // Without an earlier export the default path is just the key plus the extension.
    const QString path = pel::ui::Prompt::saveFile(QStringLiteral("PDF ファイルに保存"),
                                                   lastDir_.isEmpty() ? key_ + ".pdf" : lastDir_ + "/" + key_ + ".pdf",
                                                   QStringLiteral("PDF ファイル (*.pdf)"), this);
    if (path.isEmpty()) return;
    // The extension is added only when missing; the case-insensitive check avoids names like
    // "x.PDF.pdf".
    exportPdfTo(path.endsWith(".pdf", Qt::CaseInsensitive) ? path : path + ".pdf");
}

void Preview::exportXlsx() {
    const QString path = pel::ui::Prompt::saveFile(
        QStringLiteral("Excel ファイルに保存"), lastDir_.isEmpty() ? key_ + ".xlsx" : lastDir_ + "/" + key_ + ".xlsx",
        QStringLiteral("Excel ファイル (*.xlsx)"), this);
    if (path.isEmpty()) return;
    exportXlsxTo(path.endsWith(".xlsx", Qt::CaseInsensitive) ? path : path + ".xlsx");
}

bool Preview::exportPdfTo(const QString& path) {
    QString err;
    ui::DialogProgress progress(this);
    const bool ok = doc_.exportPdf(path, &err, key_, &progress);
    if (!ok) {
        pel::ui::Prompt::error(err, this);
        return false;
    }
    // The folder is remembered only after success and only for this dialog instance; it is not
    // saved with the settings.
    lastDir_ = QFileInfo(path).absolutePath();
    // The opener's result is ignored, so the export counts as done even if the file cannot be
    // opened.
    opener()(path);
    return true;
}

bool Preview::exportXlsxTo(const QString& path) {
    QString err;
    ui::DialogProgress progress(this);
    // The key is cut to 31 characters, Excel's length limit for sheet names.
    const bool ok = doc_.exportXlsx(path, &err, key_.left(31), &progress);
    if (!ok) {
        pel::ui::Prompt::error(err, this);
        return false;
    }
    lastDir_ = QFileInfo(path).absolutePath();
    opener()(path);
    return true;
}

}  // namespace pel::report
