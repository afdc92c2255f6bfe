#pragma once
// A refusal of a journal tool: the Japanese text shown to the user; nothing was changed.
#include <QString>

#include <stdexcept>

namespace pel::journal {

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace pel::journal
