#pragma once
// A second copy of this test program, started as a clerk at another computer starts the program:
// it runs one test of its own (a test that does nothing in an ordinary run) with the environment
// it is given and tells how far it got by lines on its output. The guard ends it.
#include "common/Waits.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace peltest {

class PeerProgram {
public:
    // Runs the test `test` ("Suite.Name") of this program with the variables `env` added.
    PeerProgram(const QString& test, std::initializer_list<std::pair<QString, QString>> env)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : env) e.insert(name, value);
        process_.setProcessEnvironment(e);
        process_.setWorkingDirectory(QDir::rootPath());
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
        process_.waitForStarted(peltest::kWaitMs);
    }
    ~PeerProgram() { end(); }
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;

    // The rest of the peer's first output line that starts with `prefix`; none when it did not
    // come within `seconds` or the peer ended without it.
    std::optional<QString> awaitLine(const QByteArray& prefix, int seconds = 60)
    {
        for (int i = 0; i <= seconds; ++i) {
            out_ += process_.readAllStandardOutput();
            for (const QByteArray& line : out_.split('\n'))
                if (line.startsWith(prefix)) return QString::fromUtf8(line.mid(prefix.size()));
            if (process_.state() == QProcess::NotRunning) break;
            process_.waitForReadyRead(1000);
        }
        return std::nullopt;
    }
    // Sends the peer a line on its input.
    void say(const QByteArray& line)
    {
        process_.write(line + '\n');
        process_.waitForBytesWritten(peltest::kWaitMs);
    }
    // Waits for the peer to end by itself.
    bool finish(int ms = 60000)
    {
        const bool done = process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
        out_ += process_.readAllStandardOutput();
        return done;
    }
    // Kills the peer (and with it whatever it holds) and waits until it is gone.
    void end()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(peltest::kWaitMs);
    }
    // What it wrote, for the message of a failed check.
    std::string said()
    {
        out_ += process_.readAllStandardOutput();
        return (out_ + process_.readAllStandardError()).toStdString();
    }

private:
    QProcess process_;
    QByteArray out_;
};

}  // namespace peltest
