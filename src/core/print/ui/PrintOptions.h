#pragma once
// The option controls of a print screen built from its declared list: a radio group per choice,
// a captioned edit per number. Values are restored from the screen's Regist row when it is shown
// and written back when it closes, printed or not.
#include "core/print/PrintConventions.h"

#include <QWidget>

#include <map>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace pel::core::print {

// The groups stand one below the other, in `columns` columns side by side (filled in order, each
// column about as tall as the others); a choice of at most three short items puts them in one row.
class PrintOptions : public QWidget {
    Q_OBJECT
public:
    explicit PrintOptions(std::vector<OptionSpec> specs, QWidget* parent = nullptr, int columns = 1);

    // The controls' values, and setting them.
    OptionValues values() const;
    void setValues(const OptionValues& v);
    int index(const QString& name) const;
    QString text(const QString& name) const;
    void setIndex(const QString& name, int index);
    void setText(const QString& name, const QString& text);

    void load(pel::db::Database& hm, int id);
    void save(pel::db::Database& hm, int id) const;

    // The control of an option (its group box), to show or hide it; the radio button of an item
    // and the edit of a number, for tests and screens.
    QWidget* control(const QString& name) const;
    QRadioButton* radio(const QString& name, int item) const;
    QLineEdit* edit(const QString& name) const;

signals:
    void changed(const QString& name);

private:
    struct Entry {
        QGroupBox* box = nullptr;
        QButtonGroup* group = nullptr;
        QLineEdit* edit = nullptr;
    };
    const Entry& entry(const QString& name) const;
    std::vector<OptionSpec> specs_;
    std::map<QString, Entry> entries_;  // lower-case name
};

}  // namespace pel::core::print
