/*
 * Builds the paths of each statement's and department's notes files, reads a notes text into lines
 * while remembering its encoding, and writes it back in that encoding. notesForEditor and
 * notesPrintText sit over readNotesText: the editor falls back to the program folder's starting
 * text, and the print reports whether there is any line to show.
 */
#include "statements/kessan/StatementNotes.h"

#include "core/dm/SharedState.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace pel::statements {

QString notesStem(int statement)
{
    // Statement 0 and every number other than 1 and 2 fall to the balance sheet's stem.
    switch (statement) {
    case 1: return QStringLiteral("cyuki2_");
    case 2: return QStringLiteral("cyuki3_");
    default: return QStringLiteral("cyuki");
    }
}

QString notesHeading(int statement)
{
    switch (statement) {
    case 1: return QStringLiteral("活動計算書の注記");
    case 2: return QStringLiteral("資金収支計算書の注記");
    default: return QStringLiteral("貸借対照表の注記");
    }
}

QString StatementNotesFile(const pel::core::SharedState& st, int statement)
{
    return st.DataPathName + notesStem(statement) + st.CurBumonCode + QStringLiteral(".txt");
}

QString notesStartingFile(const pel::core::SharedState& st, int statement)
{
    static const QString names[] = {QStringLiteral("cyuki.txt"), QStringLiteral("cyuki2.txt"),
                                    QStringLiteral("cyuki3.txt")};
    // Numbers other than 1 and 2 map to index 0, so the array is never read out of range.
    return QDir(st.ProgramDir).filePath(names[statement == 1 ? 1 : statement == 2 ? 2 : 0]);
}

QString notesDocumentFile(const pel::core::SharedState& st)
{
    return st.DataPathName + QStringLiteral("Pelm_cyuki") + st.CurBumonCode + QStringLiteral(".docx");
}

bool readNotesText(const QString& path, NotesText* out)
{
    QFile f(path);
    // A missing or unopenable file returns false and leaves *out untouched.
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = f.readAll();
    NotesText t;
    QString text;
    // A recognised byte-order mark is stripped and its encoding kept; without one the bytes are
    // read as CP932.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.encoding = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        t.encoding = TextEncoding::Utf16Le;
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        t.encoding = TextEncoding::Utf16Be;
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    } else {
        text = pel::text::fromCp932(bytes);
    }
    // CR LF goes first and lone CR after, so "a\r\nb\rc" becomes the three lines a, b and c.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.isEmpty()) {
        t.lines = text.split(QLatin1Char('\n'));
        // The break after the last line ends it; it does not start another.
        if (text.endsWith(QLatin1Char('\n'))) t.lines.removeLast();
    }
    *out = t;
    return true;
}

bool writeNotesText(const QString& path, const NotesText& text, QString* error)
{
    QString body;
    // Every line gets CR LF, the last included, which a later read drops again.
    for (const QString& l : text.lines) body += l + QStringLiteral("\r\n");
    QByteArray bytes;
    switch (text.encoding) {
    case TextEncoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + body.toUtf8(); break;
    case TextEncoding::Utf16Le: bytes = QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE)(body); break;
    case TextEncoding::Utf16Be: bytes = QByteArray("\xFE\xFF", 2) + QStringEncoder(QStringEncoder::Utf16BE)(body); break;
    case TextEncoding::Cp932: bytes = pel::text::toCp932(body); break;
    }
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so an open failure or short write leaves the
    // old file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

NotesText notesForEditor(const QString& dataFile, const QString& startingFile)
{
    NotesText t;
    if (readNotesText(dataFile, &t)) return t;
    if (readNotesText(startingFile, &t)) {
        t.encoding = TextEncoding::Cp932;  // the data folder's copy is a file of the system code page
        return t;
    }
    return {};
}

bool notesPrintText(const QString& dataFile, QString* text)
{
    NotesText t;
    text->clear();
    if (!readNotesText(dataFile, &t) || t.lines.isEmpty()) return false;
    *text = t.lines.join(QLatin1Char('\n'));
    return true;
}

}  // namespace pel::statements
