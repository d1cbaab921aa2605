/*
 * Puts the player screen into a QQuickView and talks to an API server on loopback, with the
 * service container filled by hand. SetUp wires container, router and server; a test then calls
 * open, which pushes the player's route and builds the QML screen with that route's key. From
 * there the screen is driven by its own methods or by mouse, and record gives the state to
 * compare. The subtitle reply is built when the request arrives, so subtitleFails and
 * subtitleDelayMs have to be set before open. leave takes route and screen away while the rest of
 * the fixture lives on.
 */
#pragma once

#include "data/server/server_stack.h"
#include "presentation/video/video_test_support.h"
#include "support/fake_api_server.h"
#include "support/future_wait.h"

#include "app/di/view_model_factory_impl.h"
#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "data/repository/api_repositories.h"
#include "data/service/api_services_impl.h"
#include "page/player/player_screen_state.h"
#include "widget/player/video_player_widget_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QUrlQuery>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace playertest {

using ::waitUntil;

using videotest::DrivenPointerOnly;

// The server's subtitle: three sentences with gaps, the first with a described tip.
inline QJsonObject subtitleJson()
{
    // i and o are start and end in milliseconds. The tests lean on the gaps: 3500 and 3800 fall
    // between the first two sentences, and 9000 is the last end.
    auto s = [](int p, int i, int o, const char *t, const char *l, QJsonArray tips = {}) {
        return QJsonObject{{"p", p}, {"i", i}, {"o", o}, {"t", QString::fromUtf8(t)}, {"l", QString::fromUtf8(l)},
                           {"wt", tips}};
    };
    // si counts words from 0: in "Hello brave new world", 1 is "brave" and 2 is "new". The second
    // tip carries no description.
    const QJsonArray tips{QJsonObject{{"wt", "brave"}, {"si", 1}, {"tt", 0}, {"d", "<p dir=\"rtl\">شجاع</p>"}},
                          QJsonObject{{"wt", "new"}, {"si", 2}, {"tt", 1}}};
    return QJsonObject{{"i", 7},
                       {"s", QJsonArray{s(1, 1000, 3000, "Hello brave new world", "سلام دنیای نو", tips),
                                        s(2, 4000, 6000, "Second sentence here", "جمله دوم"),
                                        s(3, 7000, 9000, "Third one", "سوم")}}};
}

// Takes the dialogs the screen opens, so the test can answer them.
struct CapturedDialogs : ArtDialogPresenter
{
    // Guarded pointers, as a state may be deleted elsewhere first. Entries are not removed, so the
    // size counts the dialogs presented so far.
    QList<QPointer<ArtDialogState>> states;
    void present(ArtDialogState *state) override { states.append(state); }
    ~CapturedDialogs() override
    {
        // The presenter is withdrawn before the states go, so no new dialog is handed to an object
        // being destroyed.
        ArtSweetAlert::clearPresenter(this);
        for (const auto &s : states)
            delete s.data();
    }
};

// The container as the player sees it, the API server on loopback, and a
// router whose stack holds a details page under the player.
class PlayerScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &c = ServiceLocator::instance();
        // The container is shared by the whole process; this drops what an earlier test
        // registered.
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        c.registerSingleton<AppConfig>(std::make_shared<TestConfig>());
        repository = std::make_shared<CinemaRepositoryImpl>(std::make_shared<CinemaRemoteDataSourceImpl>(
            std::make_shared<CinemaServiceImpl>(stack.mainClient)));
        // The factory holds this fixture's pointer, so TearDown has to reset the container before
        // the fixture dies.
        c.registerFactory<PlayerViewModel>([this](ServiceLocator &) {
            return std::make_shared<PlayerViewModel>(PlayerData{}, repository, nullptr);
        });
        stack.server.on("GET", "/api/cinema/subtitle/getdetails", [this](const FakeRequest &) {
            FakeReply reply = subtitleFails ? FakeReply::withStatus(500) : FakeReply::envelope(subtitleJson());
            reply.delayMs = subtitleDelayMs;
            return reply;
        });
        ArtSweetAlert::setPresenter(&dialogs);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The screen follows the view's 960 x 540, which the aspect ratio checks count on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(960, 540);
        router->go(QStringLiteral("/cinema"));
    }

    void TearDown() override
    {
        // Deleted while the container is still filled. After leave the pointer is null and this
        // does nothing.
        delete screen.data();
        ServiceLocator::instance().reset();
    }

    static QString playerLocation(const QList<QPair<QString, QString>> &query)
    {
        // Values are encoded before they are added, so a "&" or "=" inside one can't split the
        // query; "<b>" goes in as "%3Cb%3E".
        QUrlQuery q;
        for (const auto &item : query)
            q.addQueryItem(item.first, QString::fromUtf8(QUrl::toPercentEncoding(item.second)));
        return QStringLiteral("/player?") + q.toString(QUrl::FullyEncoded);
    }

    // Pushes the player's route and shows its screen, as the navigator does.
    PlayerScreenState *open(const QList<QPair<QString, QString>> &query)
    {
        router->push(playerLocation(query));
        const int key = router->topKey();
        component = new QQmlComponent(view.engine(), &view);
        component->setData("import Vesk\nPlayerScreen {}\n", QUrl());
        // The key is passed as an initial property, so the screen has it before its component
        // completes.
        QObject *object = component->createWithInitialProperties({{"routeKey", key}});
        if (!object) {
            ADD_FAILURE() << component->errorString().toStdString();
            return nullptr;
        }
        view.setContent(QUrl(), component, object);
        view.show();
        screen = qobject_cast<PlayerScreenState *>(object);
        return screen;
    }

    // Pops the player's page and removes its screen, as the navigator does.
    void leave()
    {
        router->pop();
        view.setContent(QUrl(), nullptr, nullptr);
        delete screen.data();
        // Objects given to deleteLater would otherwise wait for an event loop; this ends them
        // before the test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickItem *child(const char *name) const
    {
        return screen ? screen->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    // A copy of the moment: call it again after each step, and only while the screen exists.
    PlayerData record() const { return screen->playerViewModel()->value(); }
    QString currentText() const { return record().currentSentence.text; }

    void mouse(QEvent::Type type, QPointF p)
    {
        // A move names no button of its own but keeps the left one held, so it is a drag, not a
        // hover.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, view.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
        QCoreApplication::processEvents();
    }

    // Destroyed in reverse order: the view goes before the dialogs, the router and the server it
    // may still use.
    server_test::SnackBarRecorder snackBars;
    server_test::ServerStack stack;
    std::shared_ptr<CinemaRepositoryImpl> repository;
    std::shared_ptr<AppRouter> router;
    CapturedDialogs dialogs;
    QQuickView view;
    QQmlComponent *component = nullptr;
    QPointer<PlayerScreenState> screen;
    bool subtitleFails = false;
    int subtitleDelayMs = 0;
};

} // namespace playertest
