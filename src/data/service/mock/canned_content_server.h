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
// of the server's own, never on the UI thread. A slow or stuck client cannot
// hold the server: its request head has a deadline, an answer that stops moving
// is dropped, the open connections are capped, and after an accept error (the
// process ran short of descriptors) the server listens again shortly.
class CannedContentServer : public QObject
{
public:
    struct Limits
    {
        // From connecting to the end of the request head.
        int headDeadlineMs = 10000;
        // An answer that the client stops taking for this long is dropped.
        int idleMs = 30000;
        // Open at once. The player keeps one or two and the image views a handful;
        // beyond this a client is answered 503, and later ones wait to be accepted.
        int maxConnections = 64;
        // How soon accepting starts again after an accept error.
        int acceptRetryMs = 500;
    };

    explicit CannedContentServer(QString folder, QObject *parent = nullptr);
    CannedContentServer(QString folder, Limits limits, QObject *parent = nullptr);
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
    Limits _limits;
    QThread _thread;
    CannedFileServer *_server = nullptr;
    quint16 _port = 0;
};
