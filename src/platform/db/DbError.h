#pragma once
// Every failure of the database layer is reported as a DbError: a Japanese message for the user
// (the one the screens show as the platform's error box) and, when it came from SQLite, its code.
#include <QString>

#include <stdexcept>

namespace pel::db {

class DbError : public std::runtime_error {
public:
    enum class Kind {
        General,
        DuplicateKey,   // a write would give two rows the same key
        RowIdClash,     // an insert with an explicit row number that another row already has
        ReadOnly,       // the database or the table refuses writes (read-only open, write guard)
        Locked,         // another user holds the table or the file (busy, exclusive use)
        NoSuchTable,
        NoSuchField,
        Conversion,     // a value does not convert to its field's type
        BadFilter,      // a filter text that cannot be read
        State,          // a dataset operation in the wrong state (post without edit, ...)
    };

    explicit DbError(const QString& message, Kind kind = Kind::General, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind),
          sqliteCode_(sqliteCode) {}

    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }
    int sqliteCode() const { return sqliteCode_; }

private:
    QString message_;
    Kind kind_;
    int sqliteCode_;
};

}  // namespace pel::db
