/*
 * A test prompt backend that answers from a queue of items, each a button answer, a text or a
 * cancel, and records what it was shown. message logs each box and its default button, runs the
 * whileOpen hook, answers one-button notices by itself, and otherwise takes a queued button answer
 * or logs the box as unexpected. The input line, the file and folder choosers and the font chooser
 * all go through takeText, which logs the caption and takes one item off the front. ScopedScript
 * installs a fresh ScriptedPrompt through Prompt::install and puts the previous backend back when
 * it is destroyed.
 */
#include "platform/ui/ScriptedPrompt.h"

#include <QFont>

#include <utility>

namespace pel::ui {

// Each queueing call returns the prompt itself, so answers can be chained in the order they will
// be asked for.
ScriptedPrompt& ScriptedPrompt::answer(Answer a) {
    queue_.emplace_back(a);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answer(const QString& textOrPath) {
    queue_.emplace_back(textOrPath);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::cancelNextChooser() {
    queue_.emplace_back(Cancel{});
    return *this;
}

QStringList ScriptedPrompt::texts() const {
    QStringList out;
    for (const auto& s : shown) out << s.text;
    return out;
}

Answer ScriptedPrompt::message(QWidget*, const Shown& box, Answer defaultAnswer) {
    shown.push_back(box);
    defaults.push_back(defaultAnswer);
    if (whileOpen) {
        // A box shown by what the hook does is answered without it.
        const auto hook = std::exchange(whileOpen, nullptr);
        hook(box);
        if (!whileOpen) whileOpen = hook;
    }
    if (box.buttons == Buttons::Ok || box.buttons == Buttons::Yes) {
        // A notice with one button needs no answer, but an answer queued for it is consumed.
        const Answer only = box.buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
        // Only a matching answer at the front is taken. For example, a queued No in front of an OK
        // notice stays in the queue for the next question.
        if (!queue_.empty() && std::holds_alternative<Answer>(queue_.front()) &&
            std::get<Answer>(queue_.front()) == only)
            queue_.pop_front();
        return only;
    }
    // A text or cancel at the front is left in the queue for the next chooser. A YesNo box then
    // gets No, and OkCancel or YesNoCancel gets Cancel.
    if (queue_.empty() || !std::holds_alternative<Answer>(queue_.front())) {
        unexpected << box.text;
        return box.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    Answer a = std::get<Answer>(queue_.front());
    queue_.pop_front();
    return a;
}

// Takes the front item whatever its kind. A queued button answer found here is used up and logged
// as unexpected, while a queued cancel returns false without being logged.
bool ScriptedPrompt::takeText(const QString& what, QString& out) {
    choosers << what;
    if (queue_.empty()) {
        unexpected << what;
        return false;
    }
    Item item = queue_.front();
    queue_.pop_front();
    if (std::holds_alternative<QString>(item)) {
        out = std::get<QString>(item);
        return true;
    }
    if (std::holds_alternative<Cancel>(item)) return false;
    unexpected << what;
    return false;
}

bool ScriptedPrompt::inputText(QWidget*, const QString& caption, const QString& label,
                               QString& value, bool) {
    QString v;
    // The label is logged when there is one, otherwise the caption; value is left unchanged when
    // nothing is taken.
    if (!takeText(label.isEmpty() ? caption : label, v)) return false;
    value = v;
    return true;
}

QString ScriptedPrompt::openFile(QWidget*, const QString& caption, const QString&, const QString& filter) {
    filters << filter;
    QString v;
    return takeText(caption, v) ? v : QString();
}

QString ScriptedPrompt::saveFile(QWidget*, const QString& caption, const QString&, const QString& filter) {
    filters << filter;
    QString v;
    return takeText(caption, v) ? v : QString();
}

QString ScriptedPrompt::chooseFolder(QWidget*, const QString& caption, const QString&) {
    QString v;
    return takeText(caption, v) ? v : QString();
}

bool ScriptedPrompt::chooseFont(QWidget*, QFont& font) {
    QString v;
    // An empty text also cancels. For example, "Sans,10.5" sets family Sans and size 10.5, while
    // "Sans" alone sets only the family.
    if (!takeText(QStringLiteral("フォント"), v) || v.isEmpty()) return false;
    const QStringList parts = v.split(QLatin1Char(','));
    font.setFamily(parts.value(0));
    if (parts.size() > 1) font.setPointSizeF(parts.value(1).toDouble());
    return true;
}

// The backend Prompt::install hands back is kept so the destructor can reinstate it.
ScopedScript::ScopedScript() : script_(std::make_shared<ScriptedPrompt>()) {
    previous_ = Prompt::install(script_);
}

ScopedScript::~ScopedScript() { Prompt::install(previous_); }

}  // namespace pel::ui
