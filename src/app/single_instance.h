#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// One running application per user. The first process listens on a local
// socket in a folder only the user can enter; a later launch (the system
// starts one for a file or a link) hands its arguments to it and exits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role { Primary, Forwarded, Failed };

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/vesk-player/instance (or a private folder under the
    // temporary folder when there is no runtime folder).
    static QString defaultSocketPath();

    // Forwards the arguments to a running instance, or becomes the one that
    // listens. Failed: another instance exists but did not take the arguments,
    // or the socket could not be made.
    Role start(const QStringList &arguments);
    QString errorString() const { return _error; }
    QString socketPath() const { return _path; }

signals:
    // An argument handed over by a later launch.
    void argumentReceived(const QString &argument);
    // A later launch came without arguments: bring the window forward.
    void activationRequested();

private:
    bool _forward(const QStringList &arguments);
    bool _listen();
    void _accept();

    QString _path;
    QString _error;
    QLocalServer _server;
};
