#pragma once
// The plain notes texts of the statements: one file per statement and department in the data
// folder, printed under the statement; the editor starts from the program folder's text when the
// data folder has none. Files are CP932 with CR LF; a file read with a byte-order mark is written
// back in its own encoding.
#include <QString>
#include <QStringList>

namespace pel::core {
struct SharedState;
}

namespace pel::statements {

// The file stem of a statement's notes: balance sheet "cyuki", activity "cyuki2_", funds "cyuki3_".
QString notesStem(int statement);
// The editor heading: "貸借対照表の注記", "活動計算書の注記", "資金収支計算書の注記".
QString notesHeading(int statement);
// DataPathName + stem + CurBumonCode + ".txt".
QString StatementNotesFile(const pel::core::SharedState& st, int statement);
// The program folder's starting text of a statement's notes ("cyuki.txt", "cyuki2.txt", "cyuki3.txt").
QString notesStartingFile(const pel::core::SharedState& st, int statement);
// The notes document: DataPathName + "Pelm_cyuki" + CurBumonCode + ".docx".
QString notesDocumentFile(const pel::core::SharedState& st);

enum class TextEncoding { Cp932, Utf8Bom, Utf16Le, Utf16Be };

struct NotesText {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Cp932;
};

// The lines of a text file; false when it does not exist or cannot be read.
bool readNotesText(const QString& path, NotesText* out);
// Writes the lines (CR LF after each) in the text's encoding, replacing the file only when the
// whole text was written. False with *error set otherwise.
bool writeNotesText(const QString& path, const NotesText& text, QString* error = nullptr);

// What the editor starts with: the data-folder file, else the starting text (written back as
// CP932), else nothing.
NotesText notesForEditor(const QString& dataFile, const QString& startingFile);

// The text a print puts in memocyuki: the file's lines joined by line breaks. False when the file
// is missing or holds no line (the notes band is then hidden); a file of empty lines prints them.
bool notesPrintText(const QString& dataFile, QString* text);

}  // namespace pel::statements
