/*
 * Maps the key names that keyboard tests use to a Qt key code and its modifiers. Tests look up a
 * name here and press the resulting pair, so every test drives a screen with the same key
 * combinations. The table is built on the first call and shared by all later calls.
 */
#pragma once
// The keys the keyboard tests press by name ("Enter", "Ctrl+Tab", "Alt+K" …): one table for every
// test that drives a screen by keys.
#include <QHash>
#include <QString>

namespace peltest {

// One key press: the key code and the modifiers held with it.
struct NamedKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

inline const QHash<QString, NamedKey>& namedKeys()
{
    // A function-local static is initialised once, on first use, and that initialisation is
    // thread-safe in C++11. Qt reports Shift+Tab as Key_Backtab with Shift held, so both Backtab
    // entries carry Shift. "Ctrl+Shift+Tab" is therefore Key_Backtab with Control and Shift. Plain
    // keys carry NoModifier.
    static const QHash<QString, NamedKey> keys{
        {QStringLiteral("Enter"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("Esc"), {Qt::Key_Escape, Qt::NoModifier}},
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
        {QStringLiteral("BackTab"), {Qt::Key_Backtab, Qt::ShiftModifier}},
        {QStringLiteral("Ctrl+Tab"), {Qt::Key_Tab, Qt::ControlModifier}},
        {QStringLiteral("Ctrl+Shift+Tab"), {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}},
        {QStringLiteral("Up"), {Qt::Key_Up, Qt::NoModifier}},
        {QStringLiteral("Down"), {Qt::Key_Down, Qt::NoModifier}},
        {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier}},
        {QStringLiteral("Right"), {Qt::Key_Right, Qt::NoModifier}},
        {QStringLiteral("Space"), {Qt::Key_Space, Qt::NoModifier}},
        {QStringLiteral("F5"), {Qt::Key_F5, Qt::NoModifier}},
        {QStringLiteral("F7"), {Qt::Key_F7, Qt::NoModifier}},
        {QStringLiteral("Alt+K"), {Qt::Key_K, Qt::AltModifier}},
        {QStringLiteral("Alt+Down"), {Qt::Key_Down, Qt::AltModifier}},
        {QStringLiteral("F4"), {Qt::Key_F4, Qt::NoModifier}},
        {QStringLiteral("F2"), {Qt::Key_F2, Qt::NoModifier}},
        {QStringLiteral("Backspace"), {Qt::Key_Backspace, Qt::NoModifier}},
        {QStringLiteral("PageUp"), {Qt::Key_PageUp, Qt::NoModifier}},
        {QStringLiteral("PageDown"), {Qt::Key_PageDown, Qt::NoModifier}},
        {QStringLiteral("Shift+A"), {Qt::Key_A, Qt::ShiftModifier}},
        {QStringLiteral("Shift+B"), {Qt::Key_B, Qt::ShiftModifier}},
        {QStringLiteral("Ctrl+Del"), {Qt::Key_Delete, Qt::ControlModifier}},
        {QStringLiteral("Insert"), {Qt::Key_Insert, Qt::NoModifier}},
    };
    // Returns the shared table by reference; callers never get a copy.
    return keys;
}

}  // namespace peltest
