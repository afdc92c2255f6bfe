#include "common/widgets/Modal.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace peltest::detail {

void modalMissed(const char* waitedFor, int deadlineMs) {
    QWidget* shown = QApplication::activeModalWidget();
    ADD_FAILURE() << "modal dialog " << waitedFor << " did not appear within " << deadlineMs
                  << " ms"
                  << (shown ? QStringLiteral("; shown instead: %1 \"%2\"")
                                  .arg(QString::fromLatin1(shown->metaObject()->className()),
                                       shown->windowTitle())
                                  .toStdString()
                            : std::string());
    if (auto* d = qobject_cast<QDialog*>(shown)) d->reject();
    else if (shown) shown->close();
}

}  // namespace peltest::detail
