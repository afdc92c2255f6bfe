#pragma once
// A message that logic hands back to its screen: logic asks and shows nothing itself, it returns
// what the user is to read, and the screen shows it (ui::tell, platform/ui/Tell.h) in a box with
// one OK button.
#include <QList>
#include <QString>

namespace pel::ui {

struct Message {
    enum class Box { Plain, Information, Warning, Error };
    QString text;
    Box box = Box::Plain;
    bool operator==(const Message&) const = default;
};

// Messages in the order they are to be shown.
using Messages = QList<Message>;

// What a step came to that the user may be refused: done, or refused with the message saying why.
struct Outcome {
    bool done = true;
    Message message;  // of a refusal

    static Outcome refused(const QString& text, Message::Box box = Message::Box::Plain) {
        return {false, {text, box}};
    }
    explicit operator bool() const { return done; }
};

}  // namespace pel::ui
