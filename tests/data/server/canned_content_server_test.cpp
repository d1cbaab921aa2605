// The "test" environment's own image host and film server: files of its folder
// over plain http on 127.0.0.1, in byte ranges, and nothing outside the folder.
#include "data/service/mock/canned_content_server.h"

#include "support/future_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// The sockets this process holds open (the test's clients and the server's ends).
int openSockets()
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget().contains(QLatin1String("socket:"));
    return n;
}

class CannedServer : public ::testing::Test
{
protected:
    // The limits the server runs with; a test may tighten them before SetUp starts it.
    CannedContentServer::Limits limits;

    void SetUp() override
    {
        QDir(dir.path()).mkpath(QStringLiteral("canned/films"));
        QDir(dir.path()).mkpath(QStringLiteral("canned/posters"));
        film = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz").repeated(8000); // beyond one chunk
        write(QStringLiteral("canned/films/clip.mp4"), film);
        write(QStringLiteral("canned/posters/p1.png"), "poster");
        write(QStringLiteral("secret.txt"), "outside the folder");
        QFile::link(dir.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("canned/posters/link.png")));
        server = std::make_unique<CannedContentServer>(dir.filePath(QStringLiteral("canned")), limits);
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

    // What the socket is bound to: the machine's own other addresses, and another
    // address of the loopback network itself, find nothing listening.
    QList<QHostAddress> elsewhere{QHostAddress(QStringLiteral("127.0.0.2"))};
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        if (!own.isLoopback() && !own.isLinkLocal())
            elsewhere << own;
    for (const QHostAddress &other : elsewhere) {
        SCOPED_TRACE(other.toString().toStdString());
        QTcpSocket socket;
        socket.connectToHost(other, server->port());
        EXPECT_FALSE(socket.waitForConnected(3000));
        EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }
    EXPECT_EQ(ask(server->port(), get("/posters/p1.png")).status, 200) << "while 127.0.0.1 answers";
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

// A head trickled a byte a second never ends: the deadline closes the connection,
// however often a byte comes.
class CannedServerUnderSlowClients : public CannedServer
{
protected:
    void SetUp() override
    {
        limits.headDeadlineMs = 2500;
        limits.maxConnections = 8;
        limits.acceptRetryMs = 200;
        CannedServer::SetUp();
    }

    std::unique_ptr<QTcpSocket> connectIdle()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), server->port());
        EXPECT_TRUE(socket->waitForConnected(3000));
        return socket;
    }
    // Lets the event loop see what the server did to the socket.
    static bool closed(QTcpSocket &socket)
    {
        socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
};

TEST_F(CannedServerUnderSlowClients, AHeadSentAByteASecondIsCutAtItsDeadline)
{
    auto socket = connectIdle();
    const QByteArray request = get("/posters/p1.png");
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    QByteArray heard;
    while (!closed(*socket) && clock.elapsed() < 10000) {
        if (clock.elapsed() >= sent * 1000 && sent < request.size())
            socket->write(request.mid(sent++, 1));
        socket->waitForReadyRead(50);
        heard += socket->readAll();
    }
    EXPECT_TRUE(closed(*socket)) << "still open after " << clock.elapsed() << " ms and " << sent << " bytes";
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_LT(sent, request.size()) << "the head never came whole";
    EXPECT_TRUE(heard.isEmpty()) << "nothing was answered";
}

TEST_F(CannedServerUnderSlowClients, AFloodOfIdleConnectionsIsCappedAndLetGo)
{
    const int before = openSockets();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 30; ++i)
        idle.push_back(connectIdle());
    // The clients' own 30, and the server's ends of at most the cap. The server
    // takes what waits in its backlog in one go and answers those past the cap
    // at once, so for a moment it holds more: what it keeps is what it holds
    // most of the time.
    std::vector<int> held;
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        held.push_back(openSockets() - before);
    }
    std::sort(held.begin(), held.end());
    EXPECT_LE(held[held.size() / 2], 30 + limits.maxConnections) << "sockets for 30 idle clients";
    EXPECT_TRUE(waitUntil([&] {
        for (auto &s : idle)
            if (!closed(*s))
                return false;
        return true;
    }, 20000)) << "every idle connection is let go";
    EXPECT_EQ(ask(server->port(), get("/posters/p1.png")).status, 200) << "and the server still answers";
}

// Run short of descriptors, the server misses a connection; once there are
// descriptors again it accepts again, that connection and the ones after it.
TEST_F(CannedServerUnderSlowClients, AcceptsAgainAfterAnAcceptError)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs descriptors of its own while the process has none left (the
    // undefined-behaviour checks open a pipe for each new dynamic type they meet), and ends the
    // process when it cannot have them. The plain build runs this case.
    GTEST_SKIP() << "needs every descriptor, which the sanitizers' runtime cannot do without";
#endif
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    int highest = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        highest = std::max(highest, fd.fileName().toInt());
    rlimit tight = original;
    tight.rlim_cur = rlim_t(highest + 64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        fillers.push_back(fd);
    const bool filled = !fillers.empty();
    QTcpSocket waiting;
    bool connected = false;
    if (filled) {
        // One descriptor left: the client's. The server's accept finds none.
        ::close(fillers.back());
        fillers.pop_back();
        waiting.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        connected = waiting.waitForConnected(3000);
        QThread::msleep(300);
    }
    for (int fd : fillers)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &original);
    ASSERT_TRUE(filled);
    ASSERT_TRUE(connected) << "the kernel takes the connection into the backlog";

    waiting.write(get("/posters/p1.png"));
    QByteArray heard;
    waitUntil([&] {
        waiting.waitForReadyRead(50);
        heard += waiting.readAll();
        return heard.contains("poster");
    }, 5000);
    EXPECT_TRUE(heard.startsWith("HTTP/1.1 200")) << heard.left(40).constData();
    EXPECT_EQ(ask(server->port(), get("/posters/p1.png")).status, 200);
}

} // namespace
