#pragma once
// The real dialogs behind Prompt: message boxes, the input line and the file and folder choosers,
// all with Japanese captions.
#include "platform/ui/Prompt.h"

namespace pel::ui {

// The real dialogs.
class WidgetPrompt : public PromptBackend {
public:
    Answer message(QWidget* parent, const Shown& box, Answer defaultAnswer) override;
    bool inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                   bool password) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) override;
    bool chooseFont(QWidget* parent, QFont& font) override;
};

}  // namespace pel::ui
