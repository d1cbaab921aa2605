#pragma once

// A display of the test's own with a window manager on it (Debian's openbox): maximising, full
// screen and a press on the title bar are the manager's to carry out, and the shared test display
// has none. One of its own, because a manager on the shared display would take over the windows of
// every other test of the run. The manager keeps a strip at the top of the screen free, as a panel
// does, so a maximised window is told from a full-screen one by its size too.
#include "app/app_run_env.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

class ManagedDisplay
{
public:
    static constexpr int kTopStrip = 40;
    static constexpr QSize kScreen{1280, 800};

    ~ManagedDisplay()
    {
        for (QProcess *p : {&_manager, &_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Starts the server and its manager; false, with the reason, when either fails.
    bool start(QString *why)
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed (scripts/packages.txt)").arg(QString::fromLatin1(tool));
                return false;
            }
        }
        // The server names a free display itself and writes its number on its output.
        _server.setProcessChannelMode(QProcess::SeparateChannels);
        _server.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!_server.waitForStarted(10000)) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        QByteArray number;
        if (!waitUntil([&] {
                number += _server.readAllStandardOutput();
                return number.contains('\n') || _server.state() == QProcess::NotRunning;
            }, 30000) || !number.contains('\n')) {
            *why = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(_server.readAllStandardError());
            return false;
        }
        _name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        _env = QProcessEnvironment::systemEnvironment();
        _env.insert(QStringLiteral("DISPLAY"), _name);
        _env.remove(QStringLiteral("XAUTHORITY"));

        const QString config = _dir.filePath(QStringLiteral("rc.xml"));
        QFile rc(config);
        if (!rc.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("no room for the manager's settings");
            return false;
        }
        // A press in a window focuses and raises it, as on a desktop; no key of the manager's own, and no
        // edge that holds a moved window back.
        rc.write(QStringLiteral(R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>%1</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <desktops><number>1</number></desktops>
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <mouse><context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context></mouse>
</openbox_config>
)").arg(kTopStrip).toUtf8());
        rc.close();
        QProcessEnvironment managerEnv = _env;
        for (const char *folder : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            managerEnv.insert(QString::fromLatin1(folder), _dir.path());
        _manager.setProcessEnvironment(managerEnv);
        _manager.setProcessChannelMode(QProcess::MergedChannels);
        _manager.start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), config, QStringLiteral("--sm-disable")});
        if (!_manager.waitForStarted(10000)) {
            *why = QStringLiteral("openbox did not start");
            return false;
        }
        // The manager is at work once it names itself on the root window.
        if (!waitUntil([&] {
                return tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id"));
            }, 30000)) {
            *why = QStringLiteral("openbox did not take the display: ") + QString::fromLocal8Bit(_manager.readAll());
            return false;
        }
        return true;
    }

    // The program runs on this display.
    void host(RunEnv &run) const
    {
        run.env.insert(QStringLiteral("DISPLAY"), _name);
        run.env.remove(QStringLiteral("XAUTHORITY"));
    }

    QString tool(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(_env);
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    void xdo(const QStringList &args) const { tool(QStringLiteral("xdotool"), args); }

    // The visible window of one process with this title (0: none yet).
    qulonglong window(qint64 pid, const QString &title) const
    {
        const QString out = tool(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                  QString::number(pid), QStringLiteral("--name"), title});
        return out.section(QLatin1Char('\n'), 0, 0).trimmed().toULongLong();
    }

    // The window's place and size on the screen.
    QRect geometry(qulonglong window) const
    {
        return parseShellGeometry(tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                    QStringLiteral("--shell"), QString::number(window)}));
    }

    // The states the manager has given the window, short: "FULLSCREEN", "MAXIMIZED_VERT", ...
    QStringList states(qulonglong window) const
    {
        const QString out = tool(QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
        QStringList found;
        for (QString atom : out.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            atom = atom.trimmed();
            if (atom.startsWith(QLatin1String("_NET_WM_STATE_")))
                found << atom.mid(14);
        }
        found.sort();
        return found;
    }

    // The whole screen as it shows now (null when it could not be read).
    QImage shot() const
    {
        QProcess p;
        p.setProcessEnvironment(_env);
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
        p.waitForFinished(20000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG");
    }

    // Where a maximised window stands: the screen below the manager's strip.
    static QRect workArea() { return QRect(0, kTopStrip, kScreen.width(), kScreen.height() - kTopStrip); }
    static QRect screen() { return QRect(QPoint(0, 0), kScreen); }

private:
    QTemporaryDir _dir;
    QProcess _server;
    QProcess _manager;
    QString _name;
    QProcessEnvironment _env;
};
