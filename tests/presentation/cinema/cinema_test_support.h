/*
 * Gives the cinema tests API-shaped JSON, recorders for what the user would see, and a stack that
 * joins the real clients and repositories to loopback fake servers. A view model built by
 * CinemaStack sends its requests through those clients, while its dialogs, snack bars, actions and
 * page openings end up in lists that a test reads. The dialog and snack bar recorders put
 * themselves into process-wide helpers when constructed and withdraw when destroyed. LogCapture
 * stands apart and takes over Qt messages and stderr for as long as it lives.
 */
#pragma once

#include "data/server/server_stack.h"
#include "support/future_wait.h"

#include "core/util/analytics/analytic_service.h"
#include "core/util/dialog_helper.h"
#include "data/repository/api_repositories.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/api_services_impl.h"
#include "data/service/crypto/rsa_encrypter.h"
#include "presentation/page/cinema/cinema_view_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

#include <memory>

namespace cinema_test {

using server_test::await;

// A catalogue item as the API server sends it.
inline QJsonObject post(int id, const QString &title = {}, int year = 2001, int kind = 1, int mpaa = 0,
                        int minutes = 95, double score = 8.1, QJsonArray subtitles = {}, QJsonArray people = {},
                        const QString &poster = QStringLiteral("/p.jpg"))
{
    // Without a title the post is called after its id, so post(7) becomes "Film 7" and tests can
    // tell which posts arrived by their titles.
    return QJsonObject{
        {"i", id},
        {"t", QJsonObject{{"l", QStringLiteral("فیلم")},
                          {"e", title.isEmpty() ? QStringLiteral("Film %1").arg(id) : title}}},
        {"p", QJsonObject{{"e", "A plot."}}},
        {"f", QJsonObject{{"y", year}, {"a", mpaa}, {"t", minutes}}},
        {"r", people},
        {"e", kind},
        {"m", QJsonObject{{"p", QJsonObject{{"m", poster}}}, {"c", QJsonObject{{"m", "/c.jpg"}}}}},
        {"o", QJsonObject{{"a", QJsonObject{{"s", 7}}}, {"i", QJsonObject{{"s", score}}}}},
        {"c", QJsonArray{}},
        {"l", QJsonObject{{"p", 1}, {"o", QJsonArray{}}}},
        {"g", QJsonArray{}},
        {"s", subtitles},
    };
}

inline QJsonObject subtitle(int id, int season, int episode)
{
    return QJsonObject{{"i", id}, {"a", season}, {"e", episode}};
}

// Ids run on from the first one: posts(100, 4) gives 100 to 103. A count of 0 gives an empty
// array, which serves as the answer for a page past the end.
inline QJsonArray posts(int first, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(post(first + i));
    return list;
}

// Goes through the application's own parser, so a test holds the same kind of object that a server
// answer would produce.
inline MediaPost mediaPost(const QJsonObject &json) { return MediaPost::fromJson(JsonValue::fromQJson(json)); }

// Records every dialog, and closes none by itself.
class DialogRecorder : public ArtDialogPresenter
{
public:
    DialogRecorder()
    {
        DialogHelper::setTextLookup([](const char *key) { return QString::fromLatin1(key); });
        ArtSweetAlert::setPresenter(this);
    }
    // Dismisses the dialogs that still exist before anything is deleted, then withdraws the
    // presenter and the text lookup, since both would otherwise outlive this object.
    ~DialogRecorder() override
    {
        for (const auto &s : states)
            if (s)
                s->dismiss();
        ArtSweetAlert::clearPresenter(this);
        DialogHelper::setTextLookup({});
        qDeleteAll(owned);
    }
    void present(ArtDialogState *state) override
    {
        states << state;
        owned << state;
    }
    ArtDialogState *last() const { return states.isEmpty() ? nullptr : states.last().data(); }
    int count() const { return int(states.size()); }
    // In order of presentation. A deleted state reads as null here but keeps its place and is
    // still counted.
    QList<QPointer<ArtDialogState>> states;
    // The same states as plain pointers, kept for deletion in the destructor.
    QList<ArtDialogState *> owned;
};

// Records snack bars of every kind: "<kind>:<message>".
class SnackRecorder : public ScaffoldMessenger
{
public:
    SnackRecorder()
    {
        // Returns the key itself, so shown holds entries such as
        // "error:error_message_network_error" that do not depend on a translation.
        SnackBarHelper::setTextLookup([](const char *key) { return QString::fromLatin1(key); });
        SnackBarHelper::setMessenger(this, &owner);
    }
    ~SnackRecorder() override
    {
        SnackBarHelper::clearMessenger(this);
        SnackBarHelper::setTextLookup({});
    }
    void showSnackBar(const SnackBarRequest &r) override
    {
        const char *kind = r.kind == SnackBarContentType::failure ? "error"
                           : r.kind == SnackBarContentType::success ? "success" : "info";
        shown << QString::fromLatin1(kind) + QLatin1Char(':') + r.message;
    }
    QStringList shown;
    QObject owner;
};

// The console lines written while it lives: Qt messages, and the application
// log, which goes straight to stderr (pointed at a file meanwhile).
class LogCapture
{
public:
    LogCapture()
    {
        // Qt's message handler is a plain function and cannot carry an object, so the handler
        // finds the capture through this static pointer. For that reason only one capture may live
        // at a time.
        current() = this;
        _previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (LogCapture *c = current()) {
                // Qt messages can come from any thread.
                QMutexLocker lock(&c->_mutex);
                c->_lines << text;
            }
        });
        // Text buffered earlier belongs to the real stderr, so it is pushed out before the
        // descriptor is switched.
        std::fflush(stderr);
        if (_file.open()) {
            // Keeps the real stderr for the destructor. If the temporary file could not be opened
            // this stays -1, and nothing is redirected or restored.
            _savedStderr = ::dup(STDERR_FILENO);
            ::dup2(_file.handle(), STDERR_FILENO);
        }
    }
    ~LogCapture()
    {
        // Read while stderr still points at the file; once the descriptor is restored, the text is
        // written to the real stderr so that it is not lost from the test output.
        const QByteArray written = stderrText();
        if (_savedStderr >= 0) {
            ::dup2(_savedStderr, STDERR_FILENO);
            ::close(_savedStderr);
            std::fwrite(written.constData(), 1, size_t(written.size()), stderr);
        }
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    // Puts the Qt messages first and the stderr text after them, so the order between the two
    // kinds is not kept.
    QString all() const
    {
        QMutexLocker lock(&_mutex);
        return _lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + QString::fromUtf8(stderrText());
    }

private:
    QByteArray stderrText() const
    {
        std::fflush(stderr);
        // Opened a second time by name, because _file shares its position with the redirected
        // stderr and reading through it would move the place where the next line is written.
        QFile f(_file.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static LogCapture *&current()
    {
        static LogCapture *c = nullptr;
        return c;
    }
    QtMessageHandler _previous = nullptr;
    QStringList _lines;
    mutable QMutex _mutex;
    QTemporaryFile _file;
    int _savedStderr = -1;
};

class ActionRecorder : public AnalyticStrategyBase
{
public:
    bool handles(const AnalyticAction &) const override { return true; }
    // Writes the name and the count parameter, as in "MovieView:1"; without a count nothing
    // follows the colon.
    void perform(const AnalyticAction &action) override { names << action.name() + QLatin1Char(':')
                                                                 + action.params().value("count").toString(); }
    QStringList names;
};

// The real clients and repositories on the loopback fake servers, and a
// view model over them whose page openings are recorded.
struct CinemaStack
{
    CinemaStack()
    {
        // The server's public key and the private key given to the repository below come from the
        // same test pair and have to match.
        server.publicKeyPem = server_test::testKeyPair().publicPem;
        cinema = std::make_shared<CinemaRepositoryImpl>(
            std::make_shared<CinemaRemoteDataSourceImpl>(std::make_shared<CinemaServiceImpl>(stack.mainClient)));
        // Uses its own client, apart from the one for the catalogue. The store's lambdas keep the
        // information in this object's stored member, so the stack must stay where it was built.
        makhzan = std::make_shared<MakhzanRepositoryImpl>(
            std::make_shared<MakhzanRemoteDataSourceImpl>(std::make_shared<MakhzanServiceImpl>(stack.makhzanDio)),
            [] {
                return vesk_future::ready<std::shared_ptr<const RsaEncrypter>>(
                    std::make_shared<RsaEncrypter>(server_test::testKeyPair().privatePem));
            },
            MakhzanInfoStore{[this] { return stored; },
                             [this](const MakhzanBaseInfo &info) {
                                 stored = info;
                                 return vesk_future::readyVoid();
                             }});
        actions = std::make_shared<ActionRecorder>();
        analytics = std::make_shared<AnalyticService>(std::vector<std::shared_ptr<AnalyticStrategyBase>>{actions});
    }

    // Seeds the record as a route would and replaces navigation with recording. The callback
    // refers to this stack, so the view model must not outlive it.
    std::unique_ptr<CinemaViewModel> viewModel(CinemaData seed = {})
    {
        auto vm = std::make_unique<CinemaViewModel>(cinema, makhzan, analytics, QStringLiteral("http://img.test/"));
        vm->setStateData(seed);
        vm->setNavigate([this, dialogs = &this->dialogs](const QString &location, const QVariant &extra) {
            opened << location;
            extras << extra;
            // Whether a dialog was still open when the page opened.
            bool open = false;
            // A dialog counts as open if its state still exists and is not finished. One entry is
            // added per opening, so the index matches opened and extras.
            for (const auto &s : dialogs->states)
                open = open || (s && !s->isFinished());
            openedOverDialog << open;
        });
        return vm;
    }

    // Stores the movie-source information as a successful check does.
    void saveMovieSource() { await(makhzan->checkMakhzan(server.makhzanAddress())); }

    server_test::ServerStack stack;
    // Refers into stack, which therefore has to be declared before it.
    FakeApiServer &server = stack.server;
    DialogRecorder dialogs;
    SnackRecorder snacks;
    std::shared_ptr<CinemaRepositoryImpl> cinema;
    std::shared_ptr<MakhzanRepositoryImpl> makhzan;
    // Empty until a check of the movie source has saved something.
    std::optional<MakhzanBaseInfo> stored;
    std::shared_ptr<ActionRecorder> actions;
    std::shared_ptr<AnalyticService> analytics;
    QStringList opened;
    QVariantList extras;
    QList<bool> openedOverDialog;
};

} // namespace cinema_test
