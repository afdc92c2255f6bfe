#pragma once
// The CSV routines (core/tools/TableCsv.h) as the screens run them: the question before a file is
// written over, and the messages the routines hand back shown.
#include "core/tools/TableCsv.h"
#include "platform/ui/Tell.h"

class QWidget;

namespace pel::core {

// Runs write(false); when the file exists, asks kAskOverwrite (a warning with はい, いいえ and
// キャンセル; only はい goes on) and runs write(true). The result's messages are shown.
CsvWriteResult writeCsvAsking(const std::function<CsvWriteResult(bool overwrite)>& write, QWidget* parent);

// Shows the messages of a CSV result and hands it back.
template <class Result>
Result toldCsv(Result r, QWidget* parent) {
    ui::tell(r.messages, parent);
    return r;
}

}  // namespace pel::core
