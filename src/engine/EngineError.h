#pragma once
// A calculation that cannot go on with the data as they are: the message says why, in the words
// the user sees. The stage that raises it has rolled its own writes back; the caller (a period
// dialog) shows the message and stops the run.
#include <QString>

#include <stdexcept>

namespace pel::engine {

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace pel::engine
