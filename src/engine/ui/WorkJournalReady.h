#pragma once
// A screen's side of readyWorkJournal: the build's progress in a progress dialog whose 中止
// stops it (the window keeps painting), and the refusal told to the user.
class QWidget;

namespace pel::engine {

// Before a screen or print reads the work journal of the data module's period. False when it must
// read nothing: the period has to be run again (the user was told) or the user stopped the build.
bool workJournalReady(QWidget* parent);

}  // namespace pel::engine
