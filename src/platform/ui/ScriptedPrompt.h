#pragma once
// A prompt for tests: answers questions from a queue, records every box and chooser it was shown,
// and never blocks. A box with only OK (or only はい) needs no queued answer. A question or chooser that finds
// the queue empty is recorded in `unexpected` and answered No / Cancel / empty.
#include "platform/ui/Prompt.h"

#include <QList>
#include <deque>
#include <functional>
#include <variant>

namespace pel::ui {

class ScriptedPrompt : public PromptBackend {
public:
    // Queue answers: a button for the next question, a text for the next input line or chooser.
    ScriptedPrompt& answer(Answer a);
    ScriptedPrompt& answer(const QString& textOrPath);
    ScriptedPrompt& cancelNextChooser();

    Answer message(QWidget* parent, const Shown& box, Answer defaultAnswer) override;
    bool inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                   bool password) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) override;
    // The font dialog takes a queued text "family,size" (an empty queue cancels it).
    bool chooseFont(QWidget* parent, QFont& font) override;

    // Every box in order, and their texts alone.
    QList<Shown> shown;
    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.back().text; }
    // Captions of the choosers and input lines that were opened.
    QStringList choosers;
    // The filters the file choosers were given, in order.
    QStringList filters;
    // The button each box opened on, in the order of `shown`.
    QList<Answer> defaults;
    // Questions or choosers that had no queued answer.
    QStringList unexpected;
    // Runs while each box is open, before it is answered: what a user (or the accessibility
    // action) does to the windows behind an open box.
    std::function<void(const Shown&)> whileOpen;
    // Answers still queued (a test can check that all were used).
    int pending() const { return static_cast<int>(queue_.size()); }
    void clear() { shown.clear(); defaults.clear(); choosers.clear(); filters.clear(); unexpected.clear(); queue_.clear(); }

private:
    struct Cancel {};
    using Item = std::variant<Answer, QString, Cancel>;
    std::deque<Item> queue_;
    bool takeText(const QString& what, QString& out);
};

// Installs a ScriptedPrompt for the lifetime of the guard and puts the previous backend back.
class ScopedScript {
public:
    ScopedScript();
    ~ScopedScript();
    ScopedScript(const ScopedScript&) = delete;
    ScopedScript& operator=(const ScopedScript&) = delete;
    ScriptedPrompt& operator*() { return *script_; }
    ScriptedPrompt* operator->() { return script_.get(); }

private:
    std::shared_ptr<ScriptedPrompt> script_;
    std::shared_ptr<PromptBackend> previous_;
};

}  // namespace pel::ui
