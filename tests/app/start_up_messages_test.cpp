// What the start tells the learner, in the language the interface is in when it is read: the
// keyring that cannot be reached, a damaged box with and without a saved locale, a data folder that
// cannot be made; and Qt's own texts (the file dialog's buttons and labels) in that language too.
// Each case is the real start-up, in a process of its own: the language, Qt's translators, the
// session bus and the box store are the process's.
#include "app/in_process_home.h"
#include "app/start_up.h"
#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/localization.h"
#include "data/datasource/local/entries_db_service.h"
#include "data/shared_preference/preferences_store.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "presentation/resource/strings.h"
#include "support/child_test.h"
#include "support/future_wait.h"
#include "support/quick_items.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kCase = QStringLiteral("VESK_START_MESSAGE_CASE");

// The texts of both translation files, as the learner would read them in each language.
QString textOf(const QString &locale, const QString &key)
{
    QFile file(QStringLiteral(VESK_BINARY_DIR "/bin/assets/translations/") + Localization::fileNameFor(locale));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

void collect(QObject *object, const std::function<bool(QObject *)> &wanted, QList<QObject *> &out)
{
    if (wanted(object))
        out.append(object);
    if (auto *item = qobject_cast<QQuickItem *>(object))
        for (QQuickItem *child : item->childItems())
            collect(child, wanted, out);
}

// The visible items under `root` whose property "text" is `text`.
QList<QQuickItem *> showing(QQuickItem *root, const std::function<bool(QQuickItem *)> &wanted)
{
    QList<QObject *> found;
    collect(root, [&](QObject *o) {
        auto *item = qobject_cast<QQuickItem *>(o);
        return item && item->isVisible() && item->width() > 0 && wanted(item);
    }, found);
    QList<QQuickItem *> items;
    for (QObject *o : found)
        items.append(static_cast<QQuickItem *>(o));
    return items;
}

QString textIn(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

// The text laid out as the item draws it (its font, its width, its wrapping, the paragraph's
// direction taken from the text): where each character's glyph is drawn.
struct Laid
{
    std::unique_ptr<QTextLayout> layout;
    QString text;
    // The left edge of the character's glyph; none for a character drawn as no glyph.
    std::optional<qreal> x(int i) const
    {
        const QList<QGlyphRun> runs = layout->glyphRuns(i, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            return std::nullopt;
        return runs.first().positions().first().x();
    }
    int lineOf(int i) const { return layout->lineForTextPosition(i).lineNumber(); }
};

Laid layOut(QQuickItem *item)
{
    Laid laid;
    laid.text = textIn(item);
    laid.layout = std::make_unique<QTextLayout>(laid.text, item->property("font").value<QFont>());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(option);
    laid.layout->beginLayout();
    for (QTextLine line = laid.layout->createLine(); line.isValid(); line = laid.layout->createLine())
        line.setLineWidth(item->width());
    laid.layout->endLayout();
    return laid;
}

// The path is drawn left to right, whole: each of its characters right of the one before it on its
// line. Empty when it is; else what is out of place.
QString pathReadsLeftToRight(QQuickItem *item, const QString &path)
{
    const Laid laid = layOut(item);
    const int from = laid.text.indexOf(path);
    if (from < 0)
        return QStringLiteral("the text does not hold the path");
    for (int i = from; i + 1 < from + path.size(); ++i) {
        const auto here = laid.x(i), next = laid.x(i + 1);
        if (!here || !next || laid.lineOf(i) != laid.lineOf(i + 1))
            continue;
        if (*next <= *here)
            return QStringLiteral("\"%1\" (at %2) is drawn left of \"%3\" before it")
                .arg(laid.text.at(i + 1)).arg(i + 1 - from).arg(laid.text.at(i));
    }
    return {};
}

// The last character (the full stop) stands at the end of its line: left of every other in a
// right-to-left paragraph.
bool endsAtTheLeft(QQuickItem *item)
{
    const Laid laid = layOut(item);
    const int last = laid.text.size() - 1;
    const auto stop = last > 0 ? laid.x(last) : std::nullopt;
    if (!stop)
        return false;
    for (int i = 0; i < last; ++i) {
        const auto x = laid.x(i);
        if (x && laid.lineOf(i) == laid.lineOf(last) && !laid.text.at(i).isSpace() && *x < *stop)
            return false;
    }
    return true;
}

// The run's own folders and files, the program's assets beside this binary, a dictionary of a few
// words so that a first start's import is short.
struct Home
{
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    QString boxDir() const { return data() + QStringLiteral("/vesk-player"); }

    Home() { prepareHome(dir); }
    void saveLocale(const QString &locale) const
    {
        auto opened = PreferencesStore::open(PreferencesStore::defaultPath());
        if (waitFor(opened, 10000))
            waitFor(opened.result()->setString(QStringLiteral("locale"), locale), 10000);
    }
    // A whole first frame whose checksum does not match: the box is moved aside at start.
    QString damageBox(const QString &name) const
    {
        QDir().mkpath(boxDir());
        const QString file = QDir(boxDir()).filePath(name + QStringLiteral(".kesto"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromHex("30000000") + QByteArray(44, '\x5a'));
        return file;
    }
    // A file where the data folder's parent should be: the folder cannot be made.
    QString blockDataFolder() const
    {
        QDir(data()).removeRecursively();
        QFile f(data());
        if (f.open(QIODevice::WriteOnly))
            f.write("not a folder");
        return boxDir();
    }
};

struct StartRun
{
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<StartUp> startUp;
    QFuture<void> started;
    bool shown = false;

    void start()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        startUp = std::make_unique<StartUp>(*engine, sinceLaunch);
        QObject::connect(startUp.get(), &StartUp::windowShown, [this] { shown = true; });
        started = startUp->run(QStringLiteral("test"));
    }
    QQuickItem *content() const { return startUp && startUp->window() ? startUp->window()->contentItem() : nullptr; }
    ~StartRun()
    {
        // The keyring answers in order: once a read asked now is answered, the start's own are (the
        // speech engine reads its voice once the dictionary's box is open), and none is left to land
        // on a store that is gone.
        ServiceLocator &locator = ServiceLocator::instance();
        if (shown && locator.isRegistered<EntriesDbService>())
            waitFor(locator.get<EntriesDbService>()->opened(), 60000);
        if (locator.isRegistered<SecureStorageHelper>())
            waitFor(locator.get<SecureStorageHelper>()->read(QStringLiteral("vesk-test-settled")), 20000);
        startUp.reset();
        engine.reset();
        ServiceLocator::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void expectMovedAsideDialogInPersian(StartRun &run, const QString &boxFile)
{
    ASSERT_TRUE(waitUntil([&] { return run.shown || run.started.isCanceled(); }, 120000)) << "no window";
    QQuickItem *text = nullptr;
    ASSERT_TRUE(waitUntil([&] { return run.content() && (text = visibleNamed(run.content(), "dialogText")); }, 60000))
        << "no dialog";
    // Read as soon as it is there: it is never shown in another language first.
    const QString shown = textIn(text);
    const QStringList aside = QDir(QFileInfo(boxFile).absolutePath())
                                  .entryList({QFileInfo(boxFile).fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QString path = QDir(QFileInfo(boxFile).absolutePath()).filePath(aside.first());
    const QString persian = textOf(Localization::persianLocale(), QStringLiteral("dialog_box_moved_aside_message"));
    ASSERT_FALSE(persian.isEmpty());
    EXPECT_TRUE(shown.startsWith(persian.section(QStringLiteral("%1"), 0, 0))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(path)) << "names the kept file: " << shown.toStdString();
    EXPECT_EQ(Localization::instance().currentLocale(), Localization::persianLocale());
    QQuickItem *dialog = text->parentItem();
    while (dialog && dialog->objectName() != QLatin1String("artDialog"))
        dialog = dialog->parentItem();
    ASSERT_TRUE(dialog);
    QQuickItem *confirm = visibleNamed(dialog, QStringLiteral("confirmButton"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->property("label").toString(), textOf(Localization::persianLocale(), QStringLiteral("ok")));
    const QString order = pathReadsLeftToRight(text, path);
    EXPECT_TRUE(order.isEmpty()) << order.toStdString() << " in: " << shown.toStdString();
}

void expectFailureWindow(StartRun &run, const QString &folder, const QString &locale)
{
    ASSERT_TRUE(waitUntil([&] { return run.started.isFinished(); }, 60000));
    ASSERT_TRUE(run.started.isCanceled()) << "the start went on without its data folder";
    try {
        run.started.waitForFinished();
    } catch (...) {
        ASSERT_TRUE(StartUp::showFailure(std::current_exception()));
    }
    QQuickWindow *window = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(w); quick && quick->isVisible() && quick != run.startUp->window())
                window = quick;
        return window != nullptr;
    }, 30000)) << "no window tells of the failed start";
    // The window may stand before its texts do: they are read once both are shown.
    QQuickItem *heading = nullptr;
    QQuickItem *body = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        heading = visibleNamed(window->contentItem(), QStringLiteral("failureHeading"));
        body = visibleNamed(window->contentItem(), QStringLiteral("failureBody"));
        return heading && body;
    }, 30000)) << "the failure window shows no heading and message";
    EXPECT_EQ(textIn(heading), textOf(locale, QStringLiteral("start_failed_heading")));
    EXPECT_EQ(window->title(), textOf(locale, QStringLiteral("start_failed_title")));
    const QString message = textOf(locale, QStringLiteral("start_failed_folder"));
    EXPECT_TRUE(textIn(body).startsWith(message.section(QStringLiteral("%1"), 0, 0))) << textIn(body).toStdString();
    EXPECT_TRUE(textIn(body).contains(folder)) << "names the folder: " << textIn(body).toStdString();
    const QString order = pathReadsLeftToRight(body, folder);
    EXPECT_TRUE(order.isEmpty()) << order.toStdString();
    // Centred on the screen under the pointer.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QPoint centre = screen->availableGeometry().center();
    EXPECT_LE(std::abs(window->geometry().center().x() - centre.x()), 2) << window->geometry().x();
    EXPECT_LE(std::abs(window->geometry().center().y() - centre.y()), 2) << window->geometry().y();
}

// The file dialog the local player's English slot opens, and Qt's texts on it.
struct FileDialogTexts
{
    QStringList buttons;
    bool filterLabel = false;
    QString why; // what was not reached
};

FileDialogTexts openFileDialog(StartRun &run, const QString &filter)
{
    FileDialogTexts seen;
    auto router = ServiceLocator::instance().get<AppRouter>();
    // Once the start-up has handed over to the catalogue, the local player with its file panel open.
    if (!waitUntil([&] { return !router->location().startsWith(QLatin1String("/startup")); }, 60000)) {
        seen.why = QStringLiteral("never past the start-up: ") + router->location();
        return seen;
    }
    if (router->location() != QLatin1String("/videoPlay"))
        router->go(QStringLiteral("/videoPlay"));
    auto named = [&](const char *name) -> QQuickItem * {
        QList<QObject *> found;
        collect(run.content(), [name](QObject *o) { return o->objectName() == QLatin1String(name); }, found);
        return found.isEmpty() ? nullptr : qobject_cast<QQuickItem *>(found.first());
    };
    QQuickItem *area = nullptr;
    if (!waitUntil([&] { return named("selectFileButton") != nullptr; }, 30000)) {
        seen.why = QStringLiteral("no file button");
        return seen;
    }
    if (!named("englishArea"))
        QMetaObject::invokeMethod(named("selectFileButton"), "tap");
    if (!waitUntil([&] { return (area = named("englishArea")) != nullptr; }, 30000)) {
        seen.why = QStringLiteral("no English slot");
        return seen;
    }
    QMetaObject::invokeMethod(area, "selectFile");
    QObject *dialog = area->property("dialog").value<QObject *>();
    if (!dialog || !waitUntil([&] { return dialog->property("visible").toBool(); }, 10000)) {
        seen.why = QStringLiteral("the dialog did not open");
        return seen;
    }
    waitUntil([&] {
        const auto boxes = showing(run.content(), [](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).contains("DialogButtonBox");
        });
        if (boxes.isEmpty())
            return false;
        seen.buttons.clear();
        for (QQuickItem *button : showing(boxes.first(), [](QQuickItem *item) {
                 const QByteArray name = item->metaObject()->className();
                return item->inherits("QQuickAbstractButton") && !name.contains("ButtonBox");
             }))
            seen.buttons.append(textIn(button));
        seen.filterLabel = !showing(run.content(), [&](QQuickItem *item) { return textIn(item) == filter; }).isEmpty();
        return seen.buttons.size() == 2 && seen.filterLabel;
    }, 10000);
    if (seen.buttons.size() != 2 || !seen.filterLabel) {
        QStringList classes;
        for (QQuickItem *item : showing(run.content(), [](QQuickItem *item) {
                 const QByteArray name = item->metaObject()->className();
                 return name.contains("Dialog") || name.contains("Button") || name.contains("Label");
             }))
            classes << QString::fromLatin1(item->metaObject()->className()) + QLatin1Char('"') + textIn(item) + QLatin1Char('"');
        seen.why = QStringLiteral("seen: ") + classes.join(QStringLiteral(", "));
    }
    QMetaObject::invokeMethod(dialog, "reject");
    waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000);
    return seen;
}

} // namespace

// Runs in a child process (below): one case of the table.
TEST(StartUpMessages, DISABLED_Child)
{
    const QString which = qEnvironmentVariable(kCase.toUtf8().constData());
    ASSERT_FALSE(which.isEmpty()) << "runs only as a child of StartUpMessages.InTheInterfacesLanguage";
    // As the program names itself, so its folders are the program's.
    QCoreApplication::setApplicationName(QStringLiteral("vesk-player"));
    Home home;
    ASSERT_TRUE(home.dir.isValid());
    const QString persian = Localization::persianLocale();
    StartRun run;
    if (which == QLatin1String("keyring unreachable")) {
        home.saveLocale(persian);
        run.start();
        ASSERT_TRUE(waitUntil([&] { return run.shown || run.started.isCanceled(); }, 120000)) << "no window";
        // The child's session bus leads nowhere (below): the keyring cannot be reached.
        QQuickItem *message = nullptr;
        ASSERT_TRUE(waitUntil([&] { return run.content() && (message = visibleNamed(run.content(), "snackBarMessage")); },
                              60000))
            << "the learner is not told";
        EXPECT_EQ(textIn(message), textOf(persian, QStringLiteral("snack_keyring_unreachable")));
        EXPECT_EQ(textIn(visibleNamed(run.content(), "snackBarTitle")),
                  textOf(persian, QStringLiteral("attention")) + QLatin1Char('!'));
        EXPECT_TRUE(textIn(message).endsWith(QLatin1Char('.')));
        EXPECT_TRUE(endsAtTheLeft(message)) << "the full stop ends the Persian line";
    } else if (which == QLatin1String("damaged box, Persian saved")) {
        home.saveLocale(persian);
        const QString box = home.damageBox(QStringLiteral("leitnerword"));
        run.start();
        expectMovedAsideDialogInPersian(run, box);
    } else if (which == QLatin1String("damaged box, nothing saved")) {
        const QString box = home.damageBox(QStringLiteral("leitnerword"));
        run.start();
        expectMovedAsideDialogInPersian(run, box);
    } else if (which == QLatin1String("data folder, Persian saved")) {
        home.saveLocale(persian);
        const QString folder = home.blockDataFolder();
        run.start();
        expectFailureWindow(run, folder, persian);
    } else if (which == QLatin1String("data folder, nothing saved")) {
        const QString folder = home.blockDataFolder();
        run.start();
        expectFailureWindow(run, folder, Localization::startLocale());
    } else if (which == QLatin1String("file dialog")) {
        home.saveLocale(persian);
        run.start();
        ASSERT_TRUE(waitUntil([&] { return run.shown || run.started.isCanceled(); }, 120000)) << "no window";
        ASSERT_TRUE(waitUntil([&] { return Localization::instance().currentLocale() == persian; }, 30000));
        const FileDialogTexts inPersian = openFileDialog(run, QStringLiteral("فیلتر"));
        EXPECT_TRUE(inPersian.buttons.contains(QStringLiteral("بازکردن"))) << inPersian.why.toStdString();
        EXPECT_TRUE(inPersian.buttons.contains(QStringLiteral("انصراف"))) << inPersian.buttons.join(", ").toStdString();
        EXPECT_TRUE(inPersian.filterLabel) << "the filter's label in Persian";
        // The dialog's own labels switch with the interface (its standard buttons are named once,
        // when the dialog is first made).
        ASSERT_TRUE(waitFor(Localization::instance().setLocale(Localization::startLocale()), 20000));
        const FileDialogTexts inEnglish = openFileDialog(run, QStringLiteral("Filter"));
        EXPECT_TRUE(inEnglish.filterLabel) << "the filter's label in English: " << inEnglish.why.toStdString();
    } else {
        FAIL() << "no such case: " << which.toStdString();
    }
}

TEST(StartUpMessages, InTheInterfacesLanguage)
{
    const char *const cases[] = {
        "keyring unreachable",        "damaged box, Persian saved", "damaged box, nothing saved",
        "data folder, Persian saved", "data folder, nothing saved", "file dialog",
    };
    for (const char *name : cases) {
        QList<std::pair<QString, QString>> variables{{kCase, QString::fromUtf8(name)}};
        if (qstrcmp(name, "keyring unreachable") == 0)
            variables.append({QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                              QStringLiteral("unix:path=") + QDir::tempPath() + QStringLiteral("/no-session-bus")});
        const ChildTestRun child = runChildTest(QStringLiteral("StartUpMessages.DISABLED_Child"), variables, 240000);
        EXPECT_TRUE(child.finished) << name;
        EXPECT_TRUE(child.passed()) << name << " (exit " << child.exitCode
                                    << (child.exitStatus == QProcess::CrashExit ? ", crashed" : "") << "):\n"
                                    << child.output.toStdString();
    }
}
