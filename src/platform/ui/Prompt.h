#pragma once
// Every message box, question, input line and file or folder chooser of the program goes through
// Prompt. The buttons carry Japanese captions (はい, いいえ, キャンセル, OK) whatever the platform's
// translations are, and tests install a ScriptedPrompt that answers in order and records each text.
#include <QString>
#include <QStringList>
#include <memory>

class QFont;
class QWidget;

namespace pel::ui {

enum class Icon { None, Information, Warning, Error, Question };

// Yes: a notice whose only button is はい.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, Yes };

enum class Answer { Ok, Cancel, Yes, No };

// The button captions of every box, and of the program's own dialogs and pickers, whatever the
// platform's translations say.
namespace caption {
inline const QString Ok = QStringLiteral("OK");
inline const QString Cancel = QStringLiteral("キャンセル");
inline const QString Yes = QStringLiteral("はい");
inline const QString No = QStringLiteral("いいえ");
}  // namespace caption

// One box as shown to the user.
struct Shown {
    Icon icon = Icon::None;
    QString caption;
    QString text;
    Buttons buttons = Buttons::Ok;
};

// The seam: the real dialogs, or a script in tests.
class PromptBackend {
public:
    virtual ~PromptBackend() = default;
    virtual Answer message(QWidget* parent, const Shown& box, Answer defaultAnswer) = 0;
    // Returns false when the user cancels.
    virtual bool inputText(QWidget* parent, const QString& caption, const QString& label,
                           QString& value, bool password) = 0;
    // Return an empty string when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) = 0;
    // The font dialog, starting from `font`; false when cancelled (where no window can be shown:
    // always cancelled).
    virtual bool chooseFont(QWidget* parent, QFont& font) {
        Q_UNUSED(parent);
        Q_UNUSED(font);
        return false;
    }
};

// A file chooser's filter in the dialog's own form: "名前 (*.csv *.CSV)", several joined by ";;".
// Every pattern is widened to match its extension in any case ("*.csv" gives "*.csv *.CSV"), since
// the dialog compares names as the file system does and users' files come in either case. A
// filter in the older "名前|*.CSV" form (name and pattern pairs joined by "|", patterns by ";")
// is converted. Prompt's file choosers pass every filter through this.
QString fileDialogFilter(const QString& filter);

class Prompt {
public:
    // The caption of boxes that name none: the application title.
    static void setDefaultCaption(const QString& caption);
    static QString defaultCaption();

    // Installs a backend (the program WidgetPrompt, tests a ScriptedPrompt); returns the previous
    // one. None installed, or a null one: ConsolePrompt.
    static std::shared_ptr<PromptBackend> install(std::shared_ptr<PromptBackend> backend);
    static PromptBackend& backend();

    // ShowMessage: a plain box with OK.
    static void show(const QString& text, QWidget* parent = nullptr);
    static void info(const QString& text, QWidget* parent = nullptr);
    static void warning(const QString& text, QWidget* parent = nullptr);
    static void error(const QString& text, QWidget* parent = nullptr);
    // A warning whose single button is はい.
    static void warningYes(const QString& text, QWidget* parent = nullptr);
    // Questions answer true for はい / OK.
    static bool yesNo(const QString& text, QWidget* parent = nullptr, Icon icon = Icon::Question,
                      Answer defaultAnswer = Answer::Yes);
    static bool okCancel(const QString& text, QWidget* parent = nullptr, Icon icon = Icon::Question);
    static Answer yesNoCancel(const QString& text, QWidget* parent = nullptr,
                              Icon icon = Icon::Question);
    // The general form, with an explicit caption (empty: the default caption).
    static Answer message(const QString& text, Icon icon, Buttons buttons,
                          const QString& caption = {}, QWidget* parent = nullptr,
                          Answer defaultAnswer = Answer::Ok);

    static bool inputText(const QString& caption, const QString& label, QString& value,
                          bool password = false, QWidget* parent = nullptr);
    // filter: see fileDialogFilter.
    static QString openFile(const QString& caption, const QString& dir = {},
                            const QString& filter = {}, QWidget* parent = nullptr);
    static QString saveFile(const QString& caption, const QString& dir = {},
                            const QString& filter = {}, QWidget* parent = nullptr);
    static QString chooseFolder(const QString& caption, const QString& dir = {},
                                QWidget* parent = nullptr);
    static bool chooseFont(QFont& font, QWidget* parent = nullptr);

    // True while a box, input line or chooser is open. A button of a window behind it can still be
    // pressed without the mouse (the accessibility action, a screen reader): a handler that would
    // act on data the open box is about checks this first and does nothing.
    static bool isOpen();
};

// Where no window can be shown (the installer, a program or test that installed none): boxes
// are written to the error stream, questions answered no, choosers and input lines cancelled.
// The program installs WidgetPrompt at start.
class ConsolePrompt : public PromptBackend {
public:
    Answer message(QWidget* parent, const Shown& box, Answer defaultAnswer) override;
    bool inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                   bool password) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) override;
};

}  // namespace pel::ui
