#pragma once
// A file's bytes read whole, and written whole, for tests that damage or compare files.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace peltest {

// Empty when the file cannot be read.
inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content with b (a failure to open fails the test).
inline void writeBytes(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

}  // namespace peltest
