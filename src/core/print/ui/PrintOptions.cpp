#include "core/print/ui/PrintOptions.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace pel::core::print {

PrintOptions::PrintOptions(std::vector<OptionSpec> specs, QWidget* parent) : QWidget(parent), specs_(std::move(specs))
{
    auto* lay = new QVBoxLayout(this);
    for (const OptionSpec& s : specs_) {
        Entry e;
        e.box = new QGroupBox(s.caption, this);
        e.box->setObjectName(s.name);
        auto* inner = new QVBoxLayout(e.box);
        if (s.kind == OptionSpec::Choice) {
            e.group = new QButtonGroup(e.box);
            for (int i = 0; i < s.items.size(); ++i) {
                auto* b = new QRadioButton(s.items[i], e.box);
                e.group->addButton(b, i);
                inner->addWidget(b);
            }
            if (auto* b = e.group->button(s.designIndex)) b->setChecked(true);
            const QString name = s.name;
            connect(e.group, &QButtonGroup::idClicked, this, [this, name] { emit changed(name); });
        } else {
            if (!s.caption2.isEmpty()) inner->addWidget(new QLabel(s.caption2, e.box));
            e.edit = new QLineEdit(s.designText, e.box);
            if (s.maxLength > 0) e.edit->setMaxLength(s.maxLength);
            inner->addWidget(e.edit);
            const QString name = s.name;
            connect(e.edit, &QLineEdit::textChanged, this, [this, name] { emit changed(name); });
        }
        lay->addWidget(e.box);
        entries_[s.name.toLower()] = e;
    }
    lay->addStretch();
}

const PrintOptions::Entry& PrintOptions::entry(const QString& name) const
{
    const auto it = entries_.find(name.toLower());
    if (it == entries_.end()) throw std::logic_error("print option not declared: " + name.toStdString());
    return it->second;
}

OptionValues PrintOptions::values() const
{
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
    if (auto* b = entry(name).group->button(index)) b->setChecked(true);
    emit changed(name);
}

void PrintOptions::setText(const QString& name, const QString& text) { entry(name).edit->setText(text); }

void PrintOptions::load(pel::db::Database& hm, int id)
{
    OptionValues v = values();
    v.load(hm, id);
    setValues(v);
}

void PrintOptions::save(pel::db::Database& hm, int id) const { values().save(hm, id); }

QWidget* PrintOptions::control(const QString& name) const { return entry(name).box; }

QRadioButton* PrintOptions::radio(const QString& name, int item) const
{
    const Entry& e = entry(name);
    return e.group ? qobject_cast<QRadioButton*>(e.group->button(item)) : nullptr;
}

QLineEdit* PrintOptions::edit(const QString& name) const { return entry(name).edit; }

}  // namespace pel::core::print
