#pragma once
// What the pickers do with the keys typed in their grid, apart from any widget.
//
// The account picker, the fund-line picker and the sub-account picker of all accounts keep the
// digits typed in their grid in a typed-code buffer until Enter uses them. There is one buffer per
// picker kind for the whole program: it outlives every picker, so digits typed, the picker closed
// and shown again are still waiting.
//
// The rule (typedKeyStep): a digit goes to the buffer. Enter with digits waiting jumps to the
// nearest key and empties the buffer; Enter with an empty buffer closes the picker on a row it
// accepts and moves one row down on any other. Any other key moves one row down unless digits are
// waiting, in which case it does nothing.
#include <QString>

namespace pel::masters {

enum class PickerKind { Account, FundLine, SubAccount };

// The program-wide typed-code buffer of a picker kind.
QString& typedCode(PickerKind kind);
// Empties every buffer (a new data folder, or a test starting afresh).
void clearTypedCodes();

enum class PickerKey { Digit, Enter, Other };
enum class KeyStep { None, AddDigit, Jump, Close, MoveDown };

KeyStep typedKeyStep(PickerKey key, const QString& buffer, bool rowAccepted);

// The filter of the account picker's name search: the names holding `text`. The text is taken
// as it is: "%" and "_" match themselves and a quote cannot end the literal early. The filter
// layer binds the literal, so the text never becomes part of the statement.
QString nameFilter(const QString& field, const QString& text);

}  // namespace pel::masters
