#pragma once
// The data link of an entry control: one field of the current record of a dataset. The control
// shows the field when the record changes and writes its value back when it is left. The link
// calls `changed` whenever the record under it changes (scroll, refresh, cancel, post).
#include <QString>
#include <functional>

namespace pel::controls {

class FieldLink {
public:
    virtual ~FieldLink() = default;
    // A record is there to show (dataset open and not empty, or being appended).
    virtual bool active() const = 0;
    // The stored value as text ("" for NULL); numbers in plain form ("-12.3").
    virtual QString text() const = 0;
    virtual bool isNumeric() const = 0;
    // The field's size in CP932 bytes for text fields, 0 when unlimited.
    virtual int size() const = 0;
    // False for a read-only dataset or field.
    virtual bool canModify() const = 0;
    virtual bool isEditing() const = 0;
    // Puts the record into edit mode; false when it cannot be edited.
    virtual bool edit() = 0;
    // Sets the field of the record being edited; false with a message when it is refused.
    virtual bool setText(const QString& value, QString* error) = 0;

    std::function<void()> changed;
};

}  // namespace pel::controls
