/*
 * Builds a print screen's option controls from declared specs and keeps them in step with
 * OptionValues. The constructor makes a group box for each spec: radio buttons for a choice, or an
 * optional caption line plus a line edit for an edit. It spreads the boxes over the columns by
 * their height in lines. Entries are kept by lower-cased name, so lookups ignore case just as
 * OptionValues does. values copies the controls into a fresh OptionValues, setValues pushes one
 * back, and load and save go through both to reach the Regist row.
 */
#include "core/print/ui/PrintOptions.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include <stdexcept>

namespace pel::core::print {

namespace {

// Items short enough to stand side by side ("する" / "しない", "あり" / "なし").
bool inOneRow(const OptionSpec& s)
{
    // More than three items, or any item longer than six characters, stacks the buttons one per
    // line.
    if (s.kind != OptionSpec::Choice || s.items.size() > 3) return false;
    return std::all_of(s.items.begin(), s.items.end(), [](const QString& t) { return t.size() <= 6; });
}

// How tall a group stands, in lines: its caption and its rows.
int lines(const OptionSpec& s)
{
    // An edit counts its caption and its edit line, plus one for a second caption; a choice counts
    // its caption plus either one row or one line per item.
    if (s.kind != OptionSpec::Choice) return s.caption2.isEmpty() ? 2 : 3;
    return 1 + (inOneRow(s) ? 1 : int(s.items.size()));
}

}  // namespace

PrintOptions::PrintOptions(std::vector<OptionSpec> specs, QWidget* parent, int columns)
    : QWidget(parent), specs_(std::move(specs))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A column count below one is treated as one.
    columns = std::max(1, columns);
    int total = 0;
    for (const OptionSpec& s : specs_) total += lines(s);
    QVBoxLayout* lay = nullptr;
    int column = 0, used = 0;
    for (const OptionSpec& s : specs_) {
        // A new column once this one holds its share.
        if (!lay || (column + 1 < columns && used >= (total * (column + 1) + columns - 1) / columns)) {
            if (lay) {
                lay->addStretch();
                ++column;
            }
            lay = new QVBoxLayout;
            row->addLayout(lay);
        }
        used += lines(s);
        Entry e;
        e.box = new QGroupBox(s.caption, this);
        e.box->setObjectName(s.name);
        QBoxLayout* inner = inOneRow(s) ? static_cast<QBoxLayout*>(new QHBoxLayout(e.box))
                                        : static_cast<QBoxLayout*>(new QVBoxLayout(e.box));
        if (s.kind == OptionSpec::Choice) {
            e.group = new QButtonGroup(e.box);
            for (int i = 0; i < s.items.size(); ++i) {
                auto* b = new QRadioButton(s.items[i], e.box);
                // Each button's id is its item index, so checkedId reads back the option's index
                // directly.
                e.group->addButton(b, i);
                inner->addWidget(b);
            }
            if (inOneRow(s)) inner->addStretch();
            // A design index with no button leaves nothing checked, and index then reads -1.
            if (auto* b = e.group->button(s.designIndex)) b->setChecked(true);
            const QString name = s.name;
            // idClicked reports clicks only, so setIndex emits changed itself.
            connect(e.group, &QButtonGroup::idClicked, this, [this, name] { emit changed(name); });
        } else {
            if (!s.caption2.isEmpty()) inner->addWidget(new QLabel(s.caption2, e.box));
            e.edit = new QLineEdit(s.designText, e.box);
            if (s.maxLength > 0) e.edit->setMaxLength(s.maxLength);
            inner->addWidget(e.edit);
            const QString name = s.name;
            // textChanged also fires for programmatic setText, so edits need no extra emit.
            connect(e.edit, &QLineEdit::textChanged, this, [this, name] { emit changed(name); });
        }
        lay->addWidget(e.box);
        entries_[s.name.toLower()] = e;
    }
    if (lay) lay->addStretch();
}

const PrintOptions::Entry& PrintOptions::entry(const QString& name) const
{
    const auto it = entries_.find(name.toLower());
    if (it == entries_.end()) throw std::logic_error("print option not declared: " + name.toStdString());
    return it->second;
}

OptionValues PrintOptions::values() const
{
    // The object is built from the specs, so any option not overwritten keeps its design value.
    OptionValues v(specs_);
    for (const OptionSpec& s : specs_) {
        if (s.kind == OptionSpec::Choice) v.setIndex(s.name, index(s.name));
        else v.setText(s.name, text(s.name));
    }
    return v;
}

void PrintOptions::setValues(const OptionValues& v)
{
    for (const OptionSpec& s : specs_) {
        if (s.kind == OptionSpec::Choice) setIndex(s.name, v.index(s.name));
        else setText(s.name, v.text(s.name));
    }
}

int PrintOptions::index(const QString& name) const { return entry(name).group->checkedId(); }

QString PrintOptions::text(const QString& name) const
{
    const Entry& e = entry(name);
    if (e.edit) return e.edit->text();
    auto* b = e.group->checkedButton();
    return b ? b->text() : QString();
}

void PrintOptions::setIndex(const QString& name, int index)
{
    // An index with no button leaves the current check unchanged, yet changed is still emitted.
    if (auto* b = entry(name).group->button(index)) b->setChecked(true);
    emit changed(name);
}

void PrintOptions::setText(const QString& name, const QString& text) { entry(name).edit->setText(text); }

void PrintOptions::load(pel::db::Database& hm, int id)
{
    // Starting from the controls' current values means that unkept options, and every option when
    // the row is missing, keep what the screen shows.
    OptionValues v = values();
    v.load(hm, id);
    setValues(v);
}

void PrintOptions::save(pel::db::Database& hm, int id) const { values().save(hm, id); }

QWidget* PrintOptions::control(const QString& name) const { return entry(name).box; }

QRadioButton* PrintOptions::radio(const QString& name, int item) const
{
    const Entry& e = entry(name);
    // Edit options have no group, so they give null.
    return e.group ? qobject_cast<QRadioButton*>(e.group->button(item)) : nullptr;
}

QLineEdit* PrintOptions::edit(const QString& name) const { return entry(name).edit; }

}  // namespace pel::core::print
