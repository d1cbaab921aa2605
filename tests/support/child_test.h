#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <utility>

// One test of this test binary, run in a process of its own with some variables added to this
// process's environment (the child test reads them to know it is the child). A child test is
// named DISABLED_..., so that the binary's own run leaves it out without counting it as skipped;
// here it is asked for by name.
struct ChildTestRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output; // stdout and stderr together
    bool passed() const { return output.contains(QStringLiteral("[  PASSED  ] 1 test")); }
};

inline ChildTestRun runChildTest(const QString &test, const QList<std::pair<QString, QString>> &variables,
                                 int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildTestRun run;
    run.finished = child.waitForFinished(timeoutMs);
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAll());
    return run;
}
