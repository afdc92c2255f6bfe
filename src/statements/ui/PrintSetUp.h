#pragma once
// A statement print's setup run by a print screen: what stops it (a number that is no whole number,
// a template or database error) is told to the user and nothing is returned.
#include "core/print/PrintConventions.h"
#include "platform/ui/Prompt.h"

#include <exception>
#include <optional>

class QWidget;

namespace pel::statements {

template <typename Setup>
auto setUpPrint(QWidget* parent, Setup&& setup) -> decltype(setup())
{
    try {
        return setup();
    } catch (const pel::core::print::NotANumber& e) {
        pel::ui::Prompt::error(e.message(), parent);
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), parent);
    }
    return std::nullopt;
}

}  // namespace pel::statements
