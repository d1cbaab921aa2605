// The "test" environment's own image host and film server: files of its folder
// over plain http on 127.0.0.1, in byte ranges, and nothing outside the folder.
#include "data/service/mock/canned_content_server.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// One raw request, as the player or a crafted client sends it: the server runs
// on a thread of its own, so a blocking socket here is answered.
Answer ask(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray raw;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        raw += socket.readAll();
    raw += socket.readAll();
    Answer answer;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    answer.head = raw.left(end);
    answer.body = end < 0 ? QByteArray() : raw.mid(end + 4);
    answer.status = raw.split(' ').value(1).toInt();
    return answer;
}

QByteArray get(const QByteArray &path, const QByteArray &extra = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

class CannedServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkpath(QStringLiteral("canned/films"));
        QDir(dir.path()).mkpath(QStringLiteral("canned/posters"));
        film = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz").repeated(8000); // beyond one chunk
        write(QStringLiteral("canned/films/clip.mp4"), film);
        write(QStringLiteral("canned/posters/p1.png"), "poster");
        write(QStringLiteral("secret.txt"), "outside the folder");
        QFile::link(dir.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("canned/posters/link.png")));
        server = std::make_unique<CannedContentServer>(dir.filePath(QStringLiteral("canned")));
        ASSERT_TRUE(server->start());
    }
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(dir.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QByteArray film;
    std::unique_ptr<CannedContentServer> server;
};

TEST_F(CannedServer, ListensOnLoopbackOnly)
{
    const QUrl address(server->address());
    EXPECT_EQ(address.scheme(), QStringLiteral("http"));
    EXPECT_EQ(address.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(address.port(), server->port());
    EXPECT_TRUE(server->address().endsWith(QLatin1Char('/')));
}

TEST_F(CannedServer, ServesWholeFilesAndByteRanges)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        int status;
        QByteArray body;
        QByteArray contentRange;
    };
    const qsizetype size = film.size();
    const QByteArray total = QByteArray::number(size);
    const Case cases[] = {
        {"whole film", get("/films/clip.mp4"), 200, film, {}},
        {"a range", get("/films/clip.mp4", "Range: bytes=10-19\r\n"), 206, film.mid(10, 10), "bytes 10-19/" + total},
        {"from a byte on", get("/films/clip.mp4", "Range: bytes=200000-\r\n"), 206, film.mid(200000),
         "bytes 200000-" + QByteArray::number(size - 1) + '/' + total},
        {"the last bytes", get("/films/clip.mp4", "Range: bytes=-5\r\n"), 206, film.right(5),
         "bytes " + QByteArray::number(size - 5) + '-' + QByteArray::number(size - 1) + '/' + total},
        {"a range past the end", get("/films/clip.mp4", "Range: bytes=" + total + "-\r\n"), 416, {}, "bytes */" + total},
        {"a query is ignored", get("/posters/p1.png?v=2"), 200, "poster", {}},
        {"a head has no body", "HEAD /posters/p1.png HTTP/1.1\r\n\r\n", 200, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(server->port(), c.request);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.body.size(), c.body.size());
        EXPECT_TRUE(a.body == c.body);
        EXPECT_EQ(a.header("Content-Range"), c.contentRange);
    }
    const Answer poster = ask(server->port(), get("/posters/p1.png"));
    EXPECT_EQ(poster.header("Content-Type"), "image/png");
    EXPECT_EQ(poster.header("Content-Length"), "6");
    EXPECT_EQ(ask(server->port(), get("/films/clip.mp4", "Range: bytes=0-0\r\n")).header("Accept-Ranges"), "bytes");
    const Answer head = ask(server->port(), "HEAD /films/clip.mp4 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.header("Content-Length"), total);
}

TEST_F(CannedServer, NothingOutsideItsFolderAndNoOtherMethod)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        int status;
    };
    const Case cases[] = {
        {"missing", get("/posters/p9.png"), 404},
        {"the folder itself", get("/"), 404},
        {"a folder", get("/films"), 404},
        {"climbing out", get("/../secret.txt"), 404},
        {"climbing out, encoded", get("/%2e%2e/secret.txt"), 404},
        {"climbing out from inside", get("/films/%2E%2E/%2e%2e/secret.txt"), 404},
        {"a backslash", get("/films\\..\\..\\secret.txt"), 404},
        {"a link out of the folder", get("/posters/link.png"), 404},
        {"an absolute target", get("http://127.0.0.1/posters/p1.png"), 404},
        {"a post", "POST /posters/p1.png HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"not http", "GET /posters/p1.png\r\n\r\n", 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = ask(server->port(), c.request);
        EXPECT_EQ(a.status, c.status);
        EXPECT_FALSE(a.body.contains("outside the folder"));
    }
}

} // namespace
