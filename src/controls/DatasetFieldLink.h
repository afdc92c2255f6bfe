#pragma once
// Binds an entry field to one field of a dataset's current record:
//   edit->setFieldLink(std::make_unique<DatasetFieldLink>(ds, "Bumonmei"));
#include "controls/FieldLink.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>


namespace pel::controls {

class DatasetFieldLink : public FieldLink {
public:
    DatasetFieldLink(db::Dataset& ds, const QString& field);
    ~DatasetFieldLink() override;

    bool active() const override;
    QString text() const override;
    bool isNumeric() const override;
    int size() const override;
    bool canModify() const override;
    bool isEditing() const override;
    bool edit() override;
    bool setText(const QString& value, QString* error) override;

private:
    QPointer<db::Dataset> ds_;
    QString field_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace pel::controls
