#pragma once

#include <QObject>
#include <QString>
#include <QThread>

class CannedFileServer;

// The image host and the film server of the "test" environment: the canned
// posters, people's pictures and films beside the program, served over plain
// http on a free port of 127.0.0.1 by the program itself, so the image views
// and the player take the same network road as in production while nothing
// leaves the machine. Only the "test" container makes one.
//
// GET and HEAD of files under the folder, with one byte range per request (the
// player seeks with them); anything else is refused. Files are read on a thread
// of the server's own, never on the UI thread.
class CannedContentServer : public QObject
{
public:
    explicit CannedContentServer(QString folder, QObject *parent = nullptr);
    ~CannedContentServer() override;

    // Listens on 127.0.0.1; false (and logged) when it cannot.
    bool start();
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>/". Before a successful start the port is 0, an
    // address that nothing answers: even then nothing is asked of another host.
    QString address() const;
    QString folder() const { return _folder; }

private:
    QString _folder;
    QThread _thread;
    CannedFileServer *_server = nullptr;
    quint16 _port = 0;
};
