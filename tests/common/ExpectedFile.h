#pragma once
// A golden text file of a fixture: the test's text must equal the file; with PEL_UPDATE_EXPECTED=1
// in the environment the file is written instead (to refresh it after a deliberate change).
#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace peltest {

inline void expectFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("PEL_UPDATE_EXPECTED")) == QLatin1String("1")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(bytes.toStdString(), f.readAll().toStdString()) << path.toStdString();
}

inline void expectFileText(const QString& path, const QString& text) { expectFileBytes(path, text.toUtf8()); }

}  // namespace peltest
