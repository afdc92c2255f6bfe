#pragma once
// Opens a web address or a document with the desktop's default handler (help documents, the
// maker's pages). The callers set HomePageAddress just before GoHomePage.
#include <QObject>
#include <QString>

namespace pel::controls {

class TLibMail : public QObject {
    Q_OBJECT
public:
    explicit TLibMail(QObject* parent = nullptr);

    QString HomePageAddress = QStringLiteral("http://");
    // Whether the last GoHomePage was taken by a handler.
    bool Result() const { return result_; }

    // Nothing is shown when no handler takes the address; the callers read Result().
    void GoHomePage();

private:
    bool result_ = false;
};

}  // namespace pel::controls
