// How long the real program's window goes without answering, step by step along a learner's road:
// the program's own probe (VESK_STALL_PROBE) ticks on its UI thread every 5 ms and reports, per
// step, the longest gap between ticks and their 99th percentile; this process drives the window on
// the display as a learner does (xdotool clicks and drags, files and a link handed over by a second
// launch) and marks the steps on the program's standard input.
//
// Steps: a warm start (from the first frame until the dictionary is searchable and the catalogue
// shows), open the local player, open a film with both subtitles, look up a word, save it to the
// Leitner box, open the settings and their voice list, open the Leitner page, open a catalogue item
// (its details page, from the home's first poster), play its film (its subtitle, then a quality:
// the canned film the program serves under "test" plays in the catalogue player until its picture
// shows). Each step ends a second after its result shows.
//
// This process finds what to click by grabbing the window from the X server the program draws
// through; the server draws none of the program's frames while it serves a grab, so the looks are
// spaced at least 100 ms apart, and the output gives per step how many there were and how long the
// server took over them (the longest is the most one frame of the program can have waited behind
// a look).
//
//   bench_stall [--runs N] [--program PATH] [--peer PATH] [--cpus all|0,1|both] [--warm-caches]
// --peer names a second build (an earlier one, say) measured in the same sitting, run for run in
// turn with the program. --cpus: the program on every core, on cores 0 and 1 (taskset), or both
// (the default). --warm-caches: the home also holds the caches (the graphics driver's compiled
// shaders, Qt's program binaries) of one walk along the road on the same cores, as a learner's
// later session finds them (the driver files its shaders under the number of cores the process
// may use: a home warmed on other cores is cold here); without it every run meets the driver's shaders for the first time (a
// software renderer compiles them on the render thread the window waits for). Each run says how
// many shaders the driver compiled and cached in it (none, on a warm home). With
// VESK_STALL_PROBE_GAPS=N set, each measured walk's gaps longer than N ms are printed with their
// monotonic bounds, to be read beside a profile. Runs on a display of its own: scripts/test-env.sh bench/stall/bench_stall. On a
// machine whose other cores are busy, the display's server and the speech daemon can be kept on
// the program's two cores and this driver off them:
//   taskset -c 0,1 scripts/test-env.sh taskset -c 2-7 build/bench/stall/bench_stall --cpus 0,1
//
// --learner-year WORDS,CATEGORIES walks another road instead, the Leitner box's: open the Leitner
// page, start a box's review, come back, then open a film, look up a word and open the
// save-to-category dialog. Each run walks it with a learner's year in the home (WORDS Leitner
// words over the six boxes, entered over 40 days; CATEGORIES categories of 100 saved words; the
// boxes filled through the program's own Leitner repository before the walks) and with a home of
// 10 words, in turn, and the output gives per step the longest stall of each and their ratio. It
// begins once the start has ended with the home's posters standing. The
// goal, on a set of two cores (--cpus 5,6 say): at most 50 ms and at most 1.5 times the small
// home's for the Leitner page, the review, coming back and the dialog. --peer is not used there.
//   taskset -c 5,6 scripts/test-env.sh taskset -c 7-10 build/bench/stall/bench_stall --cpus 5,6 \
//       --warm-caches --learner-year 5000,20
#include "app/screen_probe.h"
#include "core/config/app_config.h"
#include "data/datasource/local/leitner_word_db_service.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/saved_word_category_db_service.h"
#include "data/repository/leitner_repository_impl.h"
#include "store/box/kesto.h"
#include "support/future_wait.h"
#include "support/median.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
const QStringList kSteps{QStringLiteral("start"),
                         QStringLiteral("open the local player"),
                         QStringLiteral("open a film with both subtitles"),
                         QStringLiteral("look up a word"),
                         QStringLiteral("save the word"),
                         QStringLiteral("open the settings and the voice list"),
                         QStringLiteral("open the Leitner page"),
                         QStringLiteral("open a catalogue item"),
                         QStringLiteral("play its film")};
// With --learner-year: the Leitner road, walked with a learner's year in the home and with a
// home of 10 words in the same sitting.
const QStringList kYearSteps{QStringLiteral("start"),
                             QStringLiteral("open the Leitner page"),
                             QStringLiteral("start a box's review"),
                             QStringLiteral("come back"),
                             QStringLiteral("open the local player"),
                             QStringLiteral("open a film with both subtitles"),
                             QStringLiteral("look up a word"),
                             QStringLiteral("open the save-to-category dialog")};
constexpr int kSettleMs = 1000;
// The least time between two looks at the window.
constexpr int kLookGapMs = 100;

// A piece of the window as one build or another draws it: its colour, how near a pixel must be,
// and how many must show.
struct Look
{
    QRgb colour;
    int tolerance = 24;
    int atLeast = 20;
    bool labelOnCard = false; // a label on a question's card: its pixels around their middle
};
using Looks = std::vector<Look>;

// The menu rail's entries, one under the other this far apart.
constexpr int kEntryPitch = 67;
// Colours of the window the end-to-end tests do not share (app/screen_probe.h has the others).
// The builds compared may draw a piece in other colours: each is looked for in every look it has
// had, this build's first. A question's buttons are found by their labels (an earlier build drew
// them in the buttons' own colours, #7367F0 and #DD3333); the entries popup by its green header;
// a drop-down's open list by its ground (now the dark theme's background under a lighter page,
// earlier a light grey).
const Looks kEnglishAnswer{{kConfirmLabel}, {qRgb(0x73, 0x67, 0xF0)}};
const Looks kTranslatedAnswer{{kDenyLabel}, {qRgb(0xDD, 0x33, 0x33)}};
const Looks kPopupHeader{{kEntryHeader}, {qRgb(0x4C, 0xAF, 0x50)}};
const Looks kConfirmToSave{{kConfirmLabel, 24, 4, true}, {qRgb(0x73, 0x67, 0xF0), 40, 4}};
const Looks kOpenList{{qRgb(0x1A, 0x1C, 0x18), 3, 2000}, {qRgb(0xEF, 0xEF, 0xEF), 8, 400}};
// The pink bar under the entries popup's header, whose first button saves the entry into
// categories and the second into the Leitner box.
constexpr QRgb kPopupBar = qRgb(0xF4, 0x8F, 0xB1);
// The Leitner page: a box card's review button (#880E4F as the style draws it) and its green eye.
constexpr QRgb kReviewPink = qRgb(0xA2, 0x35, 0x6F);
constexpr QRgb kBoxEye = qRgb(0x4C, 0xAF, 0x50);
const QRect kBoxRow(0, 60, 900, 300);
// A dialog's white card.
constexpr QRgb kDialogCard = qRgb(0xFF, 0xFF, 0xFF);

QRect regionOfAny(const QImage &image, const Looks &looks, QRect within)
{
    for (const Look &look : looks) {
        const QRect found = look.labelOnCard ? labelOnCard(image, look.colour, within)
                                             : regionOf(image, look.colour, within, look.tolerance, look.atLeast);
        if (!found.isNull())
            return found;
    }
    return {};
}

// The piece once it stands still, in whichever look it shows.
QRect settledRegionOfAny(qulonglong window, const Looks &looks, QRect within, int timeoutMs)
{
    return settled(window, [&](const QImage &image) { return regionOfAny(image, looks, within); }, timeoutMs);
}

// Presses the button `offset` pixels into the entries popup's bar (looked for again before each
// press: the popup may still be moving) until `answered` holds.
template <class F>
bool pressPopupButton(qulonglong window, QRect whole, int offset, F answered)
{
    return waitUntil([&] {
        const QImage now = shot(window);
        const QRect popup = regionOfAny(now, kPopupHeader, whole);
        const QRect pink = popup.isNull() ? QRect() : regionOf(now, kPopupBar, popup.adjusted(0, 0, 0, 120));
        if (pink.isNull())
            return false;
        click(window, QPoint(pink.left() + offset, pink.center().y()));
        return waitUntil(answered, 5000);
    }, 20000);
}

// Presses the entries popup's add-to-Leitner button until the question before saving comes: its
// confirming label, or empty when no question came.
QRect askToSave(qulonglong window, QRect whole)
{
    const bool asked = pressPopupButton(window, whole, 58, [&] {
        return !regionOfAny(shot(window), kConfirmToSave, whole).isNull();
    });
    return asked ? settledRegionOfAny(window, kConfirmToSave, whole, 20000) : QRect();
}
// The canned catalogue: the home's first poster, the video choice's white card, the canned film's field.
constexpr QRgb kFirstPoster = qRgb(0xC2, 0x41, 0x0C);
constexpr QRgb kChoiceCard = qRgb(0xFF, 0xFF, 0xFF);
constexpr QRgb kFilm = qRgb(0x1E, 0x3A, 0x5F);
const QRect kPage(0, 40, 820, 620);
// The settings' movie-source check button.
constexpr QRgb kCheckButton = qRgb(0x22, 0x51, 0x00);

// The quality buttons stand one under the other: the uppermost band of rows filled more than half
// with the colour (a few stray pixels of it above do not count).
QRect firstFilledBand(const QImage &image, QRgb colour, QRect within)
{
    within = within.intersected(image.rect());
    int top = -1;
    for (int y = within.top(); y <= within.bottom() + 1; ++y) {
        int filled = 0;
        for (int x = within.left(); y <= within.bottom() && x <= within.right(); ++x)
            filled += near(image.pixel(x, y), colour, 40);
        const bool band = filled * 2 > within.width();
        if (band && top < 0)
            top = y;
        else if (!band && top >= 0) {
            if (y - top >= 6)
                return QRect(within.left(), top, within.width(), y - top);
            top = -1;
        }
    }
    return {};
}

struct StepFigure
{
    double longest = -1, p99 = -1;
    double looks = 0, lookMs = 0, longestLookMs = 0; // this process's grabs of the window in the step
};
using RunFigures = std::map<QString, StepFigure>;

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::exists(target) || QFile::remove(target))
            QFile::copy(path, target);
    }
}

// The graphics driver's compiled shaders in a home's cache (Mesa's, one file an entry beside its index).
int driverCacheEntries(const QString &home)
{
    int entries = 0;
    QDirIterator it(home + QStringLiteral("/cache/mesa_shader_cache"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries += it.fileName() != QLatin1String("index");
    }
    return entries;
}

// The caches of compiled shaders a home gathers as the program runs: the graphics driver's and
// Qt's program binaries.
void dropShaderCaches(const QString &home)
{
    QDir cache(home + QStringLiteral("/cache"));
    const QStringList names = cache.entryList({QStringLiteral("mesa_shader_cache"), QStringLiteral("qtshadercache*")},
                                              QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        QDir(cache.filePath(name)).removeRecursively();
}

class Driver
{
public:
    Driver(QString program, QString cpus, const QString &warmHome, QString files)
        : _program(std::move(program)), _cpus(std::move(cpus)), _files(std::move(files))
    {
        if (!warmHome.isEmpty())
            copyTree(warmHome, _run.dir.path());
        _driverEntriesAtStart = driverCacheEntries(_run.dir.path());
        _run.env.insert(QStringLiteral("VESK_STALL_PROBE"), QStringLiteral("1"));
        // Nothing leaves the machine: analytics and translation are refused at once.
        for (const char *name : {"VESK_TRANSLATE_HOST", "VESK_ANALYTICS_HOST"})
            _run.env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:1/"));
    }
    ~Driver() { stop(); }

    const RunEnv &run() const { return _run; }
    // How many compiled shaders the graphics driver added to the home's cache so far: a walk on a
    // warm home adds none.
    int driverEntriesWritten() const { return driverCacheEntries(_run.dir.path()) - _driverEntriesAtStart; }

    bool start()
    {
        _app.process.setProcessEnvironment(_run.env);
        _app.process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{QStringLiteral("--env"), QStringLiteral("test")};
        if (_cpus.isEmpty()) {
            _app.process.start(_program, args);
        } else {
            _app.process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), _cpus, _program} + args);
        }
        if (!_app.process.waitForStarted(10000))
            return fail("the program did not start");
        _window = waitForShownWindow(_app, kTitle);
        if (!_window)
            return fail("no window");
        return true;
    }
    // The first start of a home: the dictionary is imported, and once the catalogue shows the
    // canned movie source is checked in the settings and stored, so the catalogue's items have films.
    bool firstStart()
    {
        if (!start() || !waitToSay(QStringLiteral("currentPath : /cinema"), 180000))
            return fail("the first start did not reach the catalogue");
        if (!goTo(4, QStringLiteral("/setting")))
            return fail("the settings did not open");
        const QRect check = settledRegion(_window, kCheckButton, QRect(0, 440, 820, 240), 20000);
        if (check.isNull()
            || !clickUntil(_window, check.center(), [&] { return _app.said(QStringLiteral("baseInfo ")); }, 60000))
            return fail("the movie source was not checked");
        return true;
    }

    std::optional<RunFigures> walk() { return walkRoad(false); }
    // The Leitner road of --learner-year.
    std::optional<RunFigures> walkYear() { return walkRoad(true); }

    std::optional<RunFigures> walkRoad(bool year)
    {
        const QStringList &steps = year ? kYearSteps : kSteps;
        const QRegularExpression searchable(QStringLiteral("Dictionary searchable: [1-9]"));
        if (!start() || !waitUntil([&] { return searchable.match(_app.read()).hasMatch(); }, 60000)
            || !waitToSay(QStringLiteral("currentPath : /cinema"), 60000))
            return fail("the warm start did not reach the catalogue"), std::nullopt;
        // The Leitner road measures its own pages: it begins once the start has ended, with the
        // home's posters standing. A tap while the home still loads meets the home's answer and
        // its rows being built beneath the page it opens, the same with 10 words as with 5,000.
        if (year && !homeFilled())
            return fail("the home's posters did not show"), std::nullopt;
        settle();
        bool ok = true;
        if (year)
            ok = step(steps[1], [&] { return openLeitnerPage(); }) && step(steps[2], [&] { return startBoxReview(); })
                && step(steps[3], [&] { return comeBack(); })
                && step(steps[4], [&] { return goTo(1, QStringLiteral("/videoPlay")); })
                && step(steps[5], [&] { return openFilm(); }) && step(steps[6], [&] { return lookUp(); })
                && step(steps[7], [&] { return openCategoryDialog(); });
        else
            ok = step(steps[1], [&] { return goTo(1, QStringLiteral("/videoPlay")); })
                && step(steps[2], [&] { return openFilm(); })
                && step(steps[3], [&] { return lookUp(); })
                && step(steps[4], [&] { return saveWord(); })
                && step(steps[5], [&] { return openVoiceList(); })
                && step(steps[6], [&] { return goTo(3, QStringLiteral("/leitner")); })
                && step(steps[7], [&] { return openCatalogueItem(); })
                && step(steps[8], [&] { return playCatalogueFilm(); });
        mark(QStringLiteral("end"));
        RunFigures figures = readFigures(int(steps.size()));
        for (auto &[name, figure] : figures) {
            const StepFigure &looked = _looks[name];
            figure.looks = looked.looks;
            figure.lookMs = looked.lookMs;
            figure.longestLookMs = looked.longestLookMs;
        }
        stop();
        // Asked for, the program's long gaps go out with their bounds, to be read beside a profile.
        if (!qEnvironmentVariableIsEmpty("VESK_STALL_PROBE_GAPS"))
            for (const QString &l : _app.read().split(QLatin1Char('\n')))
                if (l.contains(QStringLiteral("stall-probe gap ")))
                    std::printf("%s\n", qPrintable(l.mid(l.indexOf(QStringLiteral("stall-probe gap ")))));
        if (!ok || figures.size() != size_t(steps.size())) {
            QStringList seen;
            for (const auto &[name, figure] : figures)
                seen << name;
            std::fprintf(stderr, "steps measured: %s\n", qPrintable(seen.join(QStringLiteral(", "))));
            return fail("the road was not walked to its end"), std::nullopt;
        }
        return figures;
    }

    // The folder of the home's box files, as the program's log names it.
    QString boxFolder()
    {
        const QRegularExpressionMatch where =
            QRegularExpression(QStringLiteral("getApplicationSupportDirectory : (\\S+)")).match(_app.read());
        return where.hasMatch() ? where.captured(1) : QString();
    }

    void stop()
    {
        if (_app.process.state() == QProcess::NotRunning)
            return;
        _app.process.terminate();
        if (!_app.process.waitForFinished(20000)) {
            _app.process.kill();
            _app.process.waitForFinished(5000);
        }
    }

private:
    bool fail(const char *what)
    {
        std::fprintf(stderr, "%s\n--- program log (end) ---\n%s\n", what, qPrintable(_app.read().right(3000)));
        return false;
    }
    bool waitToSay(const QString &text, int timeoutMs) { return _app.waitToSay(text, timeoutMs); }
    int count(const QString &text) { return int(_app.read().count(text)); }
    void settle()
    {
        QElapsedTimer t;
        t.start();
        waitUntil([&] { return t.elapsed() >= kSettleMs; }, kSettleMs + 1000);
    }
    void mark(const QString &name)
    {
        _app.process.write(("mark " + name + "\n").toUtf8());
        _app.process.waitForBytesWritten(1000);
    }
    template <class F>
    bool step(const QString &name, F action)
    {
        mark(name);
        shotCost().reset();
        const bool done = action();
        const ShotCost &cost = shotCost();
        _looks[name] = {-1, -1, double(cost.count), cost.totalMs, cost.longestMs};
        if (!done)
            return fail(qPrintable(QStringLiteral("the step \"%1\" did not finish").arg(name)));
        settle();
        return true;
    }

    // A menu entry of the rail (0 the catalogue, 1 the player, 3 the words, 4 the settings), found
    // from the lit entry, which the last path tells.
    bool goTo(int entry, const QString &path)
    {
        static const QMap<QString, int> entryOf{{QStringLiteral("/cinema"), 0},   {QStringLiteral("/videoPlay"), 1},
                                                {QStringLiteral("/dicionary"), 2}, {QStringLiteral("/leitner"), 3},
                                                {QStringLiteral("/setting"), 4}};
        const QString arrived = QStringLiteral("currentPath : ") + path;
        const int before = count(arrived);
        return waitUntil([&] {
            const QString log = _app.read();
            const int at = log.lastIndexOf(QStringLiteral("currentPath : "));
            const QString current = at < 0 ? QString() : log.mid(at + 14).section(QLatin1Char(' '), 0, 0).trimmed();
            const QImage now = shot(_window);
            QRect pill = regionOf(now, kActiveEntry, QRect(now.width() - 90, 40, 90, 640));
            if (pill.isNull())
                pill = regionOf(now, kActiveEntry, QRect(0, 40, 90, 640));
            if (pill.isNull())
                return false;
            click(_window, QPoint(pill.center().x(), pill.center().y() + (entry - entryOf.value(current)) * kEntryPitch));
            return waitUntil([&] { return count(arrived) > before; }, 5000);
        }, 30000);
    }

    void handOver(const QString &argument)
    {
        QProcess second;
        second.setProcessEnvironment(_run.env);
        second.start(_program, {argument});
        second.waitForFinished(30000);
    }

    bool openFilm()
    {
        handOver(QDir(_files).filePath(QStringLiteral("clip.mp4")));
        int parsed = count(QStringLiteral("SubttileParser - parse"));
        for (const auto &[file, button] : {std::pair{"clip.en.srt", &kEnglishAnswer}, std::pair{"clip.fa.srt", &kTranslatedAnswer}}) {
            handOver(QDir(_files).filePath(QString::fromLatin1(file)));
            const QRect found = settledRegionOfAny(_window, *button, QRect(0, 0, 900, 680), 20000);
            if (found.isNull())
                return false;
            ++parsed;
            if (!clickUntil(_window, found.center(), [&] { return count(QStringLiteral("SubttileParser - parse")) >= parsed; },
                            20000))
                return false;
        }
        return waitUntil([&] {
            return QRegularExpression(QStringLiteral("fa subtitle parsed res\\s+true")).match(_app.read()).hasMatch();
        }, 20000);
    }

    bool lookUp()
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const QRect word = findFirstWord(_window, QPoint(200, 200), kEnglishStrip, QRect(0, 250, 820, 260));
            if (word.isNull())
                continue;
            const int y = word.center().y();
            drag(_window, QPoint(word.left() + 1, y), QPoint(word.right() - 1, y));
            if (!_app.waitToSay(QStringLiteral("selectedText :: run"), 8000))
                continue;
            if (!settledRegionOfAny(_window, kPopupHeader, QRect(0, 0, 900, 680), 8000).isNull())
                return true;
        }
        return false;
    }

    bool saveWord()
    {
        const QRect confirm = askToSave(_window, QRect(0, 0, 900, 680));
        return !confirm.isNull()
            && clickUntil(_window, confirm.center(), [&] { return _app.said(QStringLiteral("addWordToLeitner ")); }, 20000);
    }

    bool openVoiceList()
    {
        if (!goTo(4, QStringLiteral("/setting")))
            return false;
        // The voice drop-down, in the settings' second section; its list opens below it.
        const QRect list(0, 240, 450, 440);
        const bool opened = clickUntil(_window, QPoint(110, 280), [&] {
            return !regionOfAny(shot(_window), kOpenList, list).isNull();
        }, 20000);
        settle();
        // Closed by a press beside it, on the page's title.
        click(_window, QPoint(410, 53));
        return opened;
    }

    // The home's first poster, once it stands where it belongs.
    bool homeFilled(QRect *where = nullptr)
    {
        return waitUntil([&] {
            const QRect poster = settledRegion(_window, kFirstPoster, kPage, 5000, 24, 1000);
            if (where)
                *where = poster;
            return !poster.isNull() && poster.height() > 150 && poster.height() < 400;
        }, 30000);
    }

    // The home's first poster opens its details page, which shows its subtitle's button.
    bool openCatalogueItem()
    {
        if (!goTo(0, QStringLiteral("/cinema")))
            return false;
        QRect poster;
        const bool shown = homeFilled(&poster);
        const QString details = QStringLiteral("currentPath : /cinema/cinema_detailes");
        const int before = count(details);
        if (!shown || !clickUntil(_window, poster.center(), [&] { return count(details) > before; }, 30000))
            return false;
        // The subtitles stand below the item's facts: the page is wheeled down to them.
        return waitUntil([&] {
            bringForward(_window);
            xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(_window),
                 QStringLiteral("400"), QStringLiteral("450"), QStringLiteral("click"), QStringLiteral("--repeat"),
                 QStringLiteral("3"), QStringLiteral("5")});
            _subtitleButton = settledRegion(_window, kSubtitleButton, kPage, 5000);
            return !_subtitleButton.isNull() && _subtitleButton.height() < 60;
        }, 30000);
    }

    // The subtitle asks the canned movie source for its links; the first quality in the video
    // choice's card plays the film in the catalogue player, until the film's field fills the picture.
    bool playCatalogueFilm()
    {
        if (!clickUntil(_window, _subtitleButton.center(),
                        [&] { return !regionOf(shot(_window), kChoiceCard, kPage, 8, 2000).isNull(); }, 30000))
            return false;
        const QRect choice = settledRegion(_window, kChoiceCard, kPage, 20000, 8, 2000);
        const QRect links = choice.isNull() ? QRect() : settledRegion(_window, kLinkButton, choice, 20000, 40, 40);
        const QRect upper = links.isNull() ? QRect() : firstFilledBand(shot(_window), kLinkButton, links);
        if (upper.isNull())
            return false;
        const QString chosen = QStringLiteral("showSelectVideoDialog : ");
        const int before = count(chosen);
        if (!clickUntil(_window, upper.center(), [&] { return count(chosen) > before; }, 30000))
            return false;
        return waitUntil([&] { return regionOf(shot(_window), kFilm, QRect(0, 150, 900, 380), 20).width() > 800; },
                         60000);
    }

    // The page is there once its view model has counted the words (it logs the counts) and the
    // box cards stand.
    bool openLeitnerPage()
    {
        const QString counted = QStringLiteral("leitner boxes : ");
        const int before = count(counted);
        return goTo(3, QStringLiteral("/leitner")) && waitUntil([&] { return count(counted) > before; }, 30000)
            && !settledRegion(_window, kBoxEye, kBoxRow, 20000, 20, 10).isNull();
    }
    // The box with the review button (or, with none, the first card) opens its review, which is
    // there once the first due word's entry has been asked for and answered.
    bool startBoxReview()
    {
        const QString picked = QStringLiteral("setReviwingLeitnerWord");
        const QString answered = QStringLiteral("dictionaryEntry res ");
        const int pickedBefore = count(picked), answeredBefore = count(answered);
        QRect target = settledRegion(_window, kReviewPink, kBoxRow, 5000, 20, 40);
        const bool due = !target.isNull();
        if (!due)
            target = settledRegion(_window, kBoxEye, kBoxRow, 5000, 20, 10);
        if (target.isNull() || !clickUntil(_window, target.center(), [&] { return count(picked) > pickedBefore; }, 20000))
            return false;
        // A box with nothing due (no review button) asks for no entry.
        return !due || waitUntil([&] { return count(answered) > answeredBefore; }, 20000);
    }
    // Escape goes back one page; the Leitner page reads its words again.
    bool comeBack()
    {
        const QString counted = QStringLiteral("leitner boxes : ");
        const int before = count(counted);
        return waitUntil([&] {
            key(_window, {QStringLiteral("Escape")});
            return waitUntil([&] { return count(counted) > before; }, 5000);
        }, 30000) && !settledRegion(_window, kBoxEye, kBoxRow, 20000, 20, 10).isNull();
    }
    // The entries popup's first button opens the dialog of categories; it is there once its white
    // card stands.
    bool openCategoryDialog()
    {
        const QRect whole(0, 0, 900, 680);
        const auto card = [&](const QImage &image) { return regionOf(image, kDialogCard, whole, 8, 4000); };
        const bool opened = pressPopupButton(_window, whole, 18, [&] { return !card(shot(_window)).isNull(); });
        return opened && !settled(_window, card, 20000).isNull();
    }

    RunFigures readFigures(int steps)
    {
        static const QRegularExpression line(
            QStringLiteral("stall-probe step (.+): longest ([0-9.]+) ms, p99 ([0-9.]+) ms"));
        RunFigures out;
        waitUntil([&] { return _app.read().count(QStringLiteral("stall-probe step")) >= steps; }, 10000);
        for (auto it = line.globalMatch(_app.read()); it.hasNext();) {
            const auto m = it.next();
            out[m.captured(1)] = {m.captured(2).toDouble(), m.captured(3).toDouble()};
        }
        return out;
    }

    QString _program, _cpus, _files;
    RunEnv _run;
    App _app;
    qulonglong _window = 0;
    int _driverEntriesAtStart = 0;
    QRect _subtitleButton;
    std::map<QString, StepFigure> _looks;
};

// Fills a home's boxes, while the program is not running, through the program's own Leitner
// repository: `words` words over the five boxes and the learned one, entered over 40 days (most
// of them due), and saved-word categories up to `categories` of `perCategory` words each.
bool fillHome(const QString &boxDir, int words, int categories, int perCategory)
{
    const QtMessageHandler was = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const auto restore = qScopeGuard([was] { qInstallMessageHandler(was); });
    KestoImpl kesto;
    const LocalDbSettings settings = LocalDbSettings::fromConfig(TestConfig());
    auto collection = LocalDatabase::getDatabase(boxDir, kesto);
    if (!waitFor(collection, 30000) || collection.resultCount() == 0)
        return false;
    auto leitnerBox = LocalDatabase::getLiteDatabaseLeitnerWord(settings, kesto);
    auto categoryBox = LocalDatabase::getLiteDatabaseSavedWordCategory(settings, kesto);
    if (!waitFor(leitnerBox, 30000) || !waitFor(categoryBox, 30000) || leitnerBox.resultCount() == 0
        || categoryBox.resultCount() == 0)
        return false;
    bool ok = true;
    {
        LeitnerRepositoryImpl repository(std::make_shared<SavedWordCategoryDbServiceImpl>(categoryBox.result()),
                                         std::make_shared<LeitnerWordDbServiceImpl>(leitnerBox.result()),
                                         [](const char *key) { return QString::fromLatin1(key); });
        const auto entry = [](int i) { return DictionaryEntry(1000 + i, QStringLiteral("word%1").arg(i)); };
        QList<QFuture<void>> writes;
        for (int i = 0; i < words; ++i)
            writes << repository.addWordToLeitner(entry(i));
        for (const auto &w : writes)
            ok = waitFor(w, 60000) && ok;
        writes.clear();
        // Spread over the boxes and the 40 days, as answers through the year left them.
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &word : leitnerBox.result()->values()) {
            const int i = int(word->entryId - 1000);
            LeitnerWord moved = *word;
            moved.step = 1 + i % 6;
            moved.dateEnterStep = now.addMSecs(-qint64(40) * 86'400'000 * (words - i) / std::max(words, 1));
            writes << repository.updateLeitnerWord(word->key().toInt(), moved);
        }
        for (const auto &w : writes)
            ok = waitFor(w, 60000) && ok;
        while (ok && repository.getSavedWordCategories().size() < categories)
            ok = waitFor(repository.addSavedWordCategory(
                             QStringLiteral("category %1").arg(repository.getSavedWordCategories().size() + 1)),
                         30000);
        int next = 0;
        for (const auto &category : repository.getSavedWordCategories())
            for (int j = 0; ok && j < perCategory; ++j)
                ok = waitFor(repository.addWordToSavedWords({category->key().toInt()}, entry(next++ % std::max(words, 1))),
                             30000);
        ok = ok && repository.getLeitnerWords().size() == words;
    }
    ok = waitFor(kesto.close(), 30000) && ok;
    return ok;
}

bool makeFiles(const QString &dir)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("color=c=black:size=640x360:rate=10:duration=300"),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  QDir(dir).filePath(QStringLiteral("clip.mp4"))});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return false;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    return write("clip.en.srt", "1\n00:00:00,000 --> 00:04:59,000\nrun far away\n\n")
        && write("clip.fa.srt", "1\n00:00:00,000 --> 00:04:59,000\n\xd8\xaf\xd9\x88\xdb\x8c\xd8\xaf\xd9\x86\n\n");
}

// --learner-year: the Leitner road with a learner's year in the home beside a home of 10 words
// (one category of 10), run for run in turn in the same sitting; per step the longest stall of
// each and their ratio. Goal on two cores: at most 50 ms each, and the year at most 1.5 times
// the small home.
int runLearnerYear(const QString &program, const QStringList &cpuSets, bool warmCaches, int runs, int words,
                   int categories, const QString &files)
{
    constexpr int kPerCategory = 100;
    Driver first(program, QString(), QString(), files);
    if (!first.firstStart())
        return 1;
    const QString boxFolder = first.boxFolder();
    first.stop();
    const QString relative = QDir(first.run().dir.path()).relativeFilePath(boxFolder);
    if (boxFolder.isEmpty() || relative.startsWith(QLatin1String("..")))
        return std::fprintf(stderr, "the program named no box folder in its home\n"), 1;
    struct Home
    {
        const char *label;
        int words, categories, perCategory;
    };
    const Home homes[] = {{"year", words, categories, kPerCategory}, {"10 words", 10, 1, 10}};
    std::map<std::pair<QString, QString>, std::unique_ptr<RunEnv>> filled; // (label, cores)
    for (const QString &set : cpuSets)
        for (const Home &h : homes) {
            auto home = std::make_unique<RunEnv>();
            copyTree(first.run().dir.path(), home->dir.path());
            dropShaderCaches(home->dir.path());
            QElapsedTimer t;
            t.start();
            if (!fillHome(QDir(home->dir.path()).filePath(relative), h.words, h.categories, h.perCategory))
                return std::fprintf(stderr, "the home \"%s\" could not be filled\n", h.label), 1;
            std::printf("home \"%s\": %d Leitner words, %d categories of %d words, filled in %.1f s\n", h.label,
                        h.words, h.categories, h.perCategory, t.elapsed() / 1000.0);
            // Warmed on the cores it is measured on (the walks' words are not kept: only the caches).
            for (int w = 1; warmCaches && w <= 2; ++w) {
                Driver earlier(program, set, home->dir.path(), files);
                if (!earlier.walkYear())
                    return 1;
                std::printf("warm-up walk %d, %s, %s: the driver compiled %d shaders\n", w,
                            set.isEmpty() ? "all cores" : qPrintable("cores " + set), h.label,
                            earlier.driverEntriesWritten());
                copyTree(earlier.run().dir.filePath(QStringLiteral("cache")), home->dir.filePath(QStringLiteral("cache")));
            }
            filled[{QString::fromLatin1(h.label), set}] = std::move(home);
        }
    bool goalMet = true;
    for (const QString &set : cpuSets) {
        std::map<QString, std::vector<RunFigures>> all;
        for (int r = 0; r < runs; ++r)
            for (const Home &h : homes) {
                Driver driver(program, set, filled[{QString::fromLatin1(h.label), set}]->dir.path(), files);
                const auto figures = driver.walkYear();
                if (!figures)
                    return 1;
                all[QString::fromLatin1(h.label)].push_back(*figures);
                std::printf("run %d, %s, %s: done; the driver compiled %d shaders it had not cached\n", r + 1,
                            set.isEmpty() ? "all cores" : qPrintable("cores " + set), h.label,
                            driver.driverEntriesWritten());
                std::fflush(stdout);
            }
        const auto longest = [&all](const char *label, const QString &s) {
            std::vector<StepFigure> figures;
            for (const RunFigures &run : all[QString::fromLatin1(label)])
                figures.push_back(run.count(s) ? run.at(s) : StepFigure{});
            return bench::medianOf(figures, &StepFigure::longest);
        };
        std::printf("\nlongest UI-thread stall per step (median of %d runs), %d words and %d categories beside 10 "
                    "words, %s:\n",
                    runs, words, categories,
                    set.isEmpty() ? qPrintable(QStringLiteral("all %1 cores").arg(QThread::idealThreadCount()))
                                  : qPrintable("cores " + set + " (taskset)"));
        std::printf("%-40s  %10s  %10s  %6s\n", "step", "year", "10 words", "ratio");
        for (const QString &s : kYearSteps) {
            const double year = longest("year", s), small = longest("10 words", s);
            const double ratio = small > 0 ? year / small : 0;
            std::printf("%-40s  %7.0f ms  %7.0f ms  %5.2fx\n", qPrintable(s), year, small, ratio);
            const bool measured = s == kYearSteps[1] || s == kYearSteps[2] || s == kYearSteps[3] || s == kYearSteps[7];
            if (measured && set.split(QLatin1Char(',')).size() == 2 && (year > 50 || year > 1.5 * small))
                goalMet = false;
        }
    }
    std::printf("program: %s\n", qPrintable(program));
    if (std::any_of(cpuSets.cbegin(), cpuSets.cend(), [](const QString &set) { return set.split(QLatin1Char(',')).size() == 2; }))
        std::printf("the Leitner page, a box's review, coming back and the category dialog at most 50 ms and at most "
                    "1.5x the small home's on 2 cores: %s\n",
                    goalMet ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int runs = 2;
    QString program = QStringLiteral(VESK_BINARY_DIR "/bin/vesk");
    QString peer;
    QString cpus = QStringLiteral("both");
    const QStringList args = app.arguments();
    const bool warmCaches = args.contains(QStringLiteral("--warm-caches"));
    QStringList learnerYear;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--program"))
            program = args[++i];
        else if (args[i] == QLatin1String("--peer"))
            peer = args[++i];
        else if (args[i] == QLatin1String("--cpus"))
            cpus = args[++i];
        else if (args[i] == QLatin1String("--learner-year"))
            learnerYear = args[++i].split(QLatin1Char(','));
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_stall needs a display: run it under scripts/test-env.sh\n");
        return 2;
    }
    shotCost().minGapMs = kLookGapMs;
    QTemporaryDir files;
    if (!makeFiles(files.path())) {
        std::fprintf(stderr, "the film could not be made (ffmpeg)\n");
        return 1;
    }
    QStringList programs{program};
    if (!peer.isEmpty())
        programs << peer;
    QStringList cpuSets;
    if (cpus == QLatin1String("both") || cpus == QLatin1String("all"))
        cpuSets << QString();
    if (cpus == QLatin1String("both"))
        cpuSets << QStringLiteral("0,1");
    else if (cpus != QLatin1String("all"))
        cpuSets << cpus;
    if (!learnerYear.isEmpty())
        return runLearnerYear(program, cpuSets, warmCaches, runs, learnerYear.value(0).toInt(),
                              std::max(1, learnerYear.value(1).toInt()), files.path());

    // A home per program: its own first start imports the dictionary. The caches of compiled
    // shaders that start gathered go, so that without --warm-caches every walk compiles them.
    std::map<QString, std::unique_ptr<RunEnv>> firstHomes;
    for (const QString &p : programs) {
        Driver first(p, QString(), QString(), files.path());
        if (!first.firstStart())
            return 1;
        first.stop();
        auto home = std::make_unique<RunEnv>();
        copyTree(first.run().dir.path(), home->dir.path());
        dropShaderCaches(home->dir.path());
        firstHomes[p] = std::move(home);
    }
    // With --warm-caches, a home per program and set of cores, whose caches are those of walks
    // on the same cores: the graphics driver files its compiled shaders under the number of cores
    // the process may run on, so a walk on every core leaves nothing a walk on two would find,
    // while a learner's later session runs on the cores of the earlier ones. A second walk still
    // meets a few shaders the first did not (a frame drawn in another state: a control bar shown
    // as the film's first picture comes, say); a third meets one or two. Only the walks' caches
    // are kept (their saved words are not).
    constexpr int kWarmUpWalks = 2;
    std::map<std::pair<QString, QString>, std::unique_ptr<RunEnv>> warmHomes;
    if (warmCaches)
        for (const QString &set : cpuSets)
            for (const QString &p : programs) {
                auto home = std::make_unique<RunEnv>();
                copyTree(firstHomes[p]->dir.path(), home->dir.path());
                for (int w = 1; w <= kWarmUpWalks; ++w) {
                    Driver earlier(p, set, home->dir.path(), files.path());
                    if (!earlier.walk())
                        return 1;
                    std::printf("warm-up walk %d, %s, %s: the driver compiled %d shaders\n", w,
                                set.isEmpty() ? "all cores" : qPrintable("cores " + set), qPrintable(p),
                                earlier.driverEntriesWritten());
                    copyTree(earlier.run().dir.filePath(QStringLiteral("cache")),
                             home->dir.filePath(QStringLiteral("cache")));
                }
                warmHomes[{p, set}] = std::move(home);
            }
    const auto homeOf = [&](const QString &p, const QString &set) {
        return (warmCaches ? warmHomes[{p, set}] : firstHomes[p])->dir.path();
    };

    bool goalMet = true;
    for (const QString &set : cpuSets) {
        std::map<QString, std::vector<RunFigures>> all;
        for (int r = 0; r < runs; ++r) {
            for (const QString &p : programs) {
                Driver driver(p, set, homeOf(p, set), files.path());
                const auto figures = driver.walk();
                if (!figures)
                    return 1;
                all[p].push_back(*figures);
                std::printf("run %d, %s, %s: done; the driver compiled %d shaders it had not cached\n", r + 1,
                            set.isEmpty() ? "all cores" : qPrintable("cores " + set), qPrintable(p),
                            driver.driverEntriesWritten());
                std::fflush(stdout);
            }
        }
        // One step's figures of every run of a program (a run that missed the step counts as nothing).
        auto stepFigures = [&all](const QString &p, const QString &s) {
            std::vector<StepFigure> figures;
            for (const RunFigures &run : all[p])
                figures.push_back(run.count(s) ? run.at(s) : StepFigure{});
            return figures;
        };
        std::printf("\nlongest UI-thread stall per step (median of %d runs; p99 of the 5 ms ticks), %s:\n", runs,
                    set.isEmpty() ? qPrintable(QStringLiteral("all %1 cores").arg(QThread::idealThreadCount()))
                                  : qPrintable("cores " + set + " (taskset)"));
        std::printf("%-40s", "step");
        for (int i = 0; i < programs.size(); ++i)
            std::printf("  %-22s", i == 0 ? "program" : "peer");
        std::printf("\n");
        for (const QString &s : kSteps) {
            std::printf("%-40s", qPrintable(s));
            for (const QString &p : programs) {
                const std::vector<StepFigure> figures = stepFigures(p, s);
                const double longest = bench::medianOf(figures, &StepFigure::longest);
                const double p99 = bench::medianOf(figures, &StepFigure::p99);
                std::printf("  %8.0f ms (p99 %4.0f)", longest, p99);
                if (p == program && set == QLatin1String("0,1") && longest > 50)
                    goalMet = false;
            }
            std::printf("\n");
        }
        std::printf("\nthis process's looks at the window per step (median; at least %d ms apart): how many, the X "
                    "server's time over them in all, the longest one\n",
                    kLookGapMs);
        for (const QString &s : kSteps) {
            std::printf("%-40s", qPrintable(s));
            for (const QString &p : programs) {
                const std::vector<StepFigure> figures = stepFigures(p, s);
                std::printf("  %3.0f, %5.0f ms, %3.0f ms     ", bench::medianOf(figures, &StepFigure::looks),
                            bench::medianOf(figures, &StepFigure::lookMs),
                            bench::medianOf(figures, &StepFigure::longestLookMs));
            }
            std::printf("\n");
        }
    }
    for (int i = 0; i < programs.size(); ++i)
        std::printf("%s: %s\n", i == 0 ? "program" : "peer", qPrintable(programs[i]));
    if (cpuSets.contains(QStringLiteral("0,1")))
        std::printf("longest stall at most 50 ms in every step on 2 cores: %s\n", goalMet ? "met" : "NOT met");
    return 0;
}
