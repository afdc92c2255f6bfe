/*
 * Routes every box, input line and chooser through one process-wide backend held in a
 * function-local shared pointer, which starts as ConsolePrompt. Each Prompt entry point fills in
 * the default caption where it is empty and widens file filters. It counts itself open through an
 * Opened guard for the whole backend call and returns the backend's answer as is or reduced to a
 * bool. isOpen reads that count, so it stays true while nested boxes are open.
 */
#include "platform/ui/Prompt.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace pel::ui {
namespace {

QString& defaultCaptionRef() {
    static QString caption;
    return caption;
}

std::shared_ptr<PromptBackend>& current() {
    static std::shared_ptr<PromptBackend> backend = std::make_shared<ConsolePrompt>();
    return backend;
}

QString captionOr(const QString& c) { return c.isEmpty() ? Prompt::defaultCaption() : c; }

// How many boxes and choosers are open, nested ones counted (a box shown while another is open).
int& openCount() {
    static int n = 0;
    return n;
}

// Counts a box as open for as long as the backend shows it (its answer or an exception ends it).
class Opened {
public:
    Opened() { ++openCount(); }
    ~Opened() { --openCount(); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
};

// One entry of a filter: its name (may be empty) and patterns widened to both cases.
QString filterEntry(const QString& name, const QStringList& patterns) {
    QStringList out;
    for (const QString& p : patterns) {
        const QString t = p.trimmed();
        if (t.isEmpty()) continue;
        // Each pattern is added in lower case, then upper case, then as written, each form only
        // once. So "*.Csv" gives "*.csv *.CSV *.Csv", and "*.csv" gives "*.csv *.CSV".
        for (const QString& v : {t.toLower(), t.toUpper(), t})
            if (!out.contains(v)) out << v;
    }
    // An entry with no usable pattern still matches every file.
    if (out.isEmpty()) out << QStringLiteral("*");
    const QString list = out.join(QLatin1Char(' '));
    return name.trimmed().isEmpty() ? list : name.trimmed() + QStringLiteral(" (") + list + QLatin1Char(')');
}

}  // namespace

QString fileDialogFilter(const QString& filter) {
    // A blank filter is returned unchanged rather than becoming "*".
    if (filter.trimmed().isEmpty()) return filter;
    QStringList entries;
    if (filter.contains(QLatin1Char('|'))) {
        const QStringList parts = filter.split(QLatin1Char('|'));
        // Parts pair as a name followed by its patterns, and a trailing name without patterns gets
        // "*". For example, "CSV|*.csv;*.txt" gives "CSV (*.csv *.CSV *.txt *.TXT)".
        for (qsizetype i = 0; i < parts.size(); i += 2)
            entries << filterEntry(parts[i], i + 1 < parts.size() ? parts[i + 1].split(QLatin1Char(';')) : QStringList());
    } else {
        // This captures the name before a final parenthesised list. An entry without such a list,
        // such as "*.txt", is all patterns and gets no name.
        static const QRegularExpression named(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)\\s*$"));
        for (const QString& e : filter.split(QStringLiteral(";;"))) {
            const auto m = named.match(e);
            if (m.hasMatch())
                entries << filterEntry(m.captured(1), m.captured(2).split(QRegularExpression(QStringLiteral("[\\s;]+"))));
            else
                entries << filterEntry({}, e.split(QRegularExpression(QStringLiteral("[\\s;]+"))));
        }
    }
    return entries.join(QStringLiteral(";;"));
}

void Prompt::setDefaultCaption(const QString& caption) { defaultCaptionRef() = caption; }
QString Prompt::defaultCaption() { return defaultCaptionRef(); }

std::shared_ptr<PromptBackend> Prompt::install(std::shared_ptr<PromptBackend> backend) {
    auto prev = current();
    // The previous backend is returned so a caller can put it back afterwards.
    current() = backend ? std::move(backend) : std::make_shared<ConsolePrompt>();
    return prev;
}

// current() never holds null, because it starts as ConsolePrompt and install replaces a null
// argument.
PromptBackend& Prompt::backend() { return *current(); }

Answer Prompt::message(const QString& text, Icon icon, Buttons buttons, const QString& caption,
                       QWidget* parent, Answer defaultAnswer) {
    Shown box{icon, captionOr(caption), text, buttons};
    // The guard lives until the backend returns or throws, so isOpen is true only during the call.
    Opened open;
    return backend().message(parent, box, defaultAnswer);
}

void Prompt::show(const QString& text, QWidget* parent) {
    message(text, Icon::None, Buttons::Ok, {}, parent);
}
void Prompt::info(const QString& text, QWidget* parent) {
    message(text, Icon::Information, Buttons::Ok, {}, parent);
}
void Prompt::warning(const QString& text, QWidget* parent) {
    message(text, Icon::Warning, Buttons::Ok, {}, parent);
}
void Prompt::error(const QString& text, QWidget* parent) {
    message(text, Icon::Error, Buttons::Ok, {}, parent);
}
void Prompt::warningYes(const QString& text, QWidget* parent) {
    // Yes is passed as the default because はい is this box's only button.
    message(text, Icon::Warning, Buttons::Yes, {}, parent, Answer::Yes);
}
bool Prompt::yesNo(const QString& text, QWidget* parent, Icon icon, Answer defaultAnswer) {
    // Any answer other than Yes, including Cancel from a backend, gives false.
    return message(text, icon, Buttons::YesNo, {}, parent, defaultAnswer) == Answer::Yes;
}
bool Prompt::okCancel(const QString& text, QWidget* parent, Icon icon) {
    return message(text, icon, Buttons::OkCancel, {}, parent) == Answer::Ok;
}
Answer Prompt::yesNoCancel(const QString& text, QWidget* parent, Icon icon) {
    return message(text, icon, Buttons::YesNoCancel, {}, parent, Answer::Yes);
}

bool Prompt::inputText(const QString& caption, const QString& label, QString& value, bool password,
                       QWidget* parent) {
    Opened open;
    return backend().inputText(parent, captionOr(caption), label, value, password);
}
QString Prompt::openFile(const QString& caption, const QString& dir, const QString& filter,
                         QWidget* parent) {
    Opened open;
    return backend().openFile(parent, captionOr(caption), dir, fileDialogFilter(filter));
}
QString Prompt::saveFile(const QString& caption, const QString& dir, const QString& filter,
                         QWidget* parent) {
    Opened open;
    return backend().saveFile(parent, captionOr(caption), dir, fileDialogFilter(filter));
}
QString Prompt::chooseFolder(const QString& caption, const QString& dir, QWidget* parent) {
    Opened open;
    return backend().chooseFolder(parent, captionOr(caption), dir);
}

bool Prompt::chooseFont(QFont& font, QWidget* parent) {
    // No caption applies here, and ConsolePrompt keeps the base chooseFont, which reports
    // cancelled.
    Opened open;
    return backend().chooseFont(parent, font);
}

bool Prompt::isOpen() { return openCount() > 0; }

// The default answer is ignored. A Yes-only box answers Yes and an OK box answers OK, while every
// question answers No. So yesNo and okCancel return false, and yesNoCancel returns No.
Answer ConsolePrompt::message(QWidget*, const Shown& box, Answer) {
    // The text goes to stderr in the local 8-bit encoding, one line per box.
    std::fprintf(stderr, "%s\n", box.text.toLocal8Bit().constData());
    if (box.buttons == Buttons::Yes) return Answer::Yes;
    return box.buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}
bool ConsolePrompt::inputText(QWidget*, const QString&, const QString&, QString&, bool) {
    return false;
}
QString ConsolePrompt::openFile(QWidget*, const QString&, const QString&, const QString&) {
    return {};
}
QString ConsolePrompt::saveFile(QWidget*, const QString&, const QString&, const QString&) {
    return {};
}
QString ConsolePrompt::chooseFolder(QWidget*, const QString&, const QString&) { return {}; }

}  // namespace pel::ui
