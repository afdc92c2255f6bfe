#pragma once
// Controls the summary screens of the books share: the "０円科目の表示" choice and the "操作説明"
// button that opens the screen's help document.
#include <QString>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pel::books {

// The group "０円科目の表示" with "する" (checked) and "しない".
QGroupBox* zeroRowsChoice(QWidget* parent, QRadioButton** show, QRadioButton** hide);

// "操作説明": opens the help document whose address the installation settings hold for the topic;
// disabled when none is set.
QPushButton* helpButton(QWidget* parent, const QString& topic);

}  // namespace pel::books
