#pragma once

// Looking at and handling the real program's window on the test display: its
// pixels grabbed from the screen, regions found by their colour, and the
// pointer moved, clicked and dragged by xdotool.
#include "app/app_run_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

inline void xdo(const QStringList &args) { runTool(QStringLiteral("xdotool"), args); }

// The program's window once it has been shown (0 when it is not within a minute).
inline qulonglong waitForShownWindow(App &app, const QString &title)
{
    qulonglong window = 0;
    waitUntil([&] {
        app.read();
        return (window = findWindow(app.process.processId(), title)) != 0 && app.said(QStringLiteral("Window shown"));
    }, 60000);
    return window;
}

// The display is shared with tests running beside this one: their windows
// may lie over ours, so ours is raised before it is looked at or clicked.
// The keyboard focus is left alone: taking it would rob a test beside this
// one that types.
inline void bringForward(qulonglong window) { xdo({QStringLiteral("windowraise"), QString::number(window)}); }

// What looking at the window costs the program: the X server that serves each grab draws none of
// the program's frames meanwhile. A bench counts the looks and may space them (`minGapMs`, 0: as
// often as asked); the time is each grab's, as this process waits for it.
struct ShotCost
{
    int minGapMs = 0;
    int count = 0;
    double totalMs = 0, longestMs = 0;
    QElapsedTimer sinceLast;
    void reset() { count = 0, totalMs = 0, longestMs = 0; }
};
inline ShotCost &shotCost()
{
    static ShotCost cost;
    return cost;
}

inline QImage shot(qulonglong window)
{
    ShotCost &cost = shotCost();
    if (cost.minGapMs > 0 && cost.sinceLast.isValid())
        waitUntil([&] { return cost.sinceLast.elapsed() >= cost.minGapMs; }, cost.minGapMs + 1000);
    bringForward(window);
    QElapsedTimer grab;
    grab.start();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage();
    const double ms = double(grab.nsecsElapsed()) / 1e6;
    cost.sinceLast.start();
    ++cost.count;
    cost.totalMs += ms;
    cost.longestMs = std::max(cost.longestMs, ms);
    return image.convertToFormat(QImage::Format_RGB32);
}

inline bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels near one colour (empty when there are few).
inline QRect regionOf(const QImage &image, QRgb colour, QRect within = {}, int tolerance = 24, int atLeast = 20)
{
    within = within.isNull() ? image.rect() : within.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
    for (int y = within.top(); y <= within.bottom(); y += 2)
        for (int x = within.left(); x <= within.right(); x += 2)
            if (near(image.pixel(x, y), colour, tolerance)) {
                left = qMin(left, x); right = qMax(right, x);
                top = qMin(top, y); bottom = qMax(bottom, y);
                ++count;
            }
    return count < atLeast ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Waits until what a look finds in the window is found and stays put in two looks in a row
// (dialogs grow in, popups slide, pages slide in).
inline QRect settled(qulonglong window, const std::function<QRect(const QImage &)> &look, int timeoutMs)
{
    QRect last, found;
    waitUntil([&] {
        const QRect now = look(shot(window));
        if (!now.isNull() && now == last)
            found = now;
        last = now;
        return !found.isNull();
    }, timeoutMs);
    return found;
}

// Waits until a colour's region is found and stays put.
inline QRect settledRegion(qulonglong window, QRgb colour, QRect within, int timeoutMs, int tolerance = 24,
                           int atLeast = 20)
{
    return settled(window, [&](const QImage &image) { return regionOf(image, colour, within, tolerance, atLeast); },
                   timeoutMs);
}

// Keys pressed on the window, which takes the keyboard focus for them.
inline void key(qulonglong window, const QStringList &keys)
{
    xdo({QStringLiteral("windowfocus"), QString::number(window)});
    xdo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
}

// Pixels that differ between two looks at one area: the picture moves.
inline int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size())
        return area.width() * area.height();
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (!near(a.pixel(x, y), b.pixel(x, y), 30))
                ++changed;
    return changed;
}

inline void click(qulonglong window, QPoint p)
{
    bringForward(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(p.x()),
         QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Clicks until the result shows: a click may meet the window of a test beside this one.
inline bool clickUntil(qulonglong window, QPoint p, const std::function<bool()> &done, int timeoutMs)
{
    return waitUntil([&] {
        click(window, p);
        return waitUntil(done, 5000);
    }, timeoutMs);
}

inline void drag(qulonglong window, QPoint from, QPoint to)
{
    bringForward(window);
    const QString w = QString::number(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(from.x()), QString::number(from.y()),
         QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number((from.x() + to.x()) / 2), QString::number(to.y()),
         QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(to.x()), QString::number(to.y()),
         QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Moves the pointer to a point of the window, a pixel aside on every other
// call so that each counts as a move, and looks once the program has had time
// to take it (a pointer over the picture shows the player's controls).
inline QImage hoverShot(qulonglong window, QPoint at)
{
    static int wiggle = 0;
    bringForward(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QString::number(at.x() + (wiggle++ % 2)), QString::number(at.y())});
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() >= 250; }, 1000);
    return shot(window);
}

// The subtitle line's light letters.
inline constexpr QRgb kLineLetters = qRgb(0xF9, 0xFA, 0xFB);

// The program's own colours its pieces are found by: the menu rail's lit
// entry, the details page's subtitle buttons, the video choice's link buttons
// (as the style draws them), the English line's strip and the Persian line's
// panel over the black bars around the picture, the entries popup's header.
inline constexpr QRgb kActiveEntry = qRgb(0x9D, 0xD6, 0x76);
inline constexpr QRgb kSubtitleButton = qRgb(0x15, 0x80, 0x3D);
inline constexpr QRgb kLinkButton = qRgb(0x87, 0xCA, 0xFE);
inline constexpr QRgb kEnglishStrip = qRgb(14, 20, 33);
inline constexpr QRgb kPersianPanel = qRgb(10, 16, 29);
inline constexpr QRgb kEntryHeader = qRgb(0x2E, 0x7D, 0x32);
// The labels of a question's confirming and denying buttons (a deeper shade of the buttons'
// #7367F0 and #DD3333, readable on the white card).
inline constexpr QRgb kConfirmLabel = qRgb(0x4D, 0x45, 0xA0);
inline constexpr QRgb kDenyLabel = qRgb(0x93, 0x22, 0x22);
// The success snack bar's card (a login, a stored source).
inline constexpr QRgb kSuccessNote = qRgb(0x0C, 0x70, 0x40);

// Waits until no snack bar card of that colour shows in the area: a note floats over the
// page's foot for seconds after what it reports, and hides what lies under it.
inline bool waitForNoteGone(qulonglong window, QRgb note, QRect within, int timeoutMs)
{
    return waitUntil([&] { return regionOf(shot(window), note, within, 16, 200).isNull(); }, timeoutMs);
}

// The menu rail at the window's end (the pages are Persian, right to left),
// its entries one under the other; the lit one is filled.
inline const QRect kMenuRail(820, 40, 80, 640);

// The first or the last word of a subtitle line: its letters on the line's
// strip, from the line's start (or end) up to the first empty columns (words
// stand 6 apart). Empty when no letters show.
inline QRect endWordOn(const QImage &image, QRect line, bool last)
{
    const QRect letters = regionOf(image, kLineLetters, line, 40, 4);
    if (letters.isNull())
        return {};
    const int from = last ? letters.right() : letters.left();
    const int to = last ? letters.left() : letters.right();
    const int step = last ? -1 : 1;
    int reached = from;
    for (int x = from, gap = 0; (x - to) * step <= 0 && gap < 5; x += step) {
        bool white = false;
        for (int y = letters.top(); y <= letters.bottom() && !white; ++y)
            white = near(image.pixel(x, y), kLineLetters, 40);
        gap = white ? 0 : gap + 1;
        if (white)
            reached = x;
    }
    return QRect(QPoint(std::min(from, reached), letters.top()), QPoint(std::max(from, reached), letters.bottom()));
}

// The first (or last) word of the English line, with the pointer resting at
// `hover` as it will when a drag begins. The strip must be seen at the same
// place twice in a row and again with its letters: on a loaded machine the
// control bar may hide (and the line drop) between two looks.
inline QRect findEndWord(qulonglong window, QPoint hover, QRgb strip, QRect area, bool lastWord, int timeoutMs = 30000)
{
    QRect line, last;
    if (!waitUntil([&] {
            const QRect now = regionOf(hoverShot(window, hover), strip, area, 6, 40);
            line = !now.isNull() && now == last ? now : QRect();
            last = now;
            return !line.isNull();
        }, timeoutMs))
        return {};
    const QImage lineShot = hoverShot(window, hover);
    if (regionOf(lineShot, strip, area, 6, 40) != line)
        return {};
    return endWordOn(lineShot, line, lastWord);
}
inline QRect findFirstWord(qulonglong window, QPoint hover, QRgb strip, QRect area, int timeoutMs = 30000)
{
    return findEndWord(window, hover, strip, area, false, timeoutMs);
}
inline QRect findLastWord(qulonglong window, QPoint hover, QRgb strip, QRect area, int timeoutMs = 30000)
{
    return findEndWord(window, hover, strip, area, true, timeoutMs);
}

// The distance between two entries of the menu rail, from the catalogue's
// page: the entries are as tall as their labels' font makes them (the system's
// when the shipped fonts are missing), so it is where the lit mark goes when
// the entry under the catalogue's, the player's, is chosen (60 below the
// catalogue's lies in it either way). Leaves the player's page open; 0 when
// the mark did not move. `cinemaEntry` is the catalogue's lit entry.
inline int measureMenuPitch(App &app, qulonglong window, QRect *cinemaEntry = nullptr)
{
    const QRect cinema = settledRegion(window, kActiveEntry, kMenuRail, 20000);
    if (cinemaEntry)
        *cinemaEntry = cinema;
    if (cinema.isNull()
        || !clickUntil(window, cinema.center() + QPoint(0, 60),
                       [&] { return app.said(QStringLiteral("destination : /videoPlay")); }, 30000))
        return 0;
    QRect player;
    if (!waitUntil([&] {
            player = settledRegion(window, kActiveEntry, kMenuRail, 5000);
            return player.center().y() > cinema.center().y() + 30;
        }, 20000))
        return 0;
    return player.center().y() - cinema.center().y();
}

// The catalogue player as it plays: the film's colour across the picture
// (wider than 800) between the Persian line's panel above it and the English
// line's strip below, looked at with the pointer at `hover` (which shows the
// control bar and lifts the English line above it).
struct FilmUnderLines
{
    QImage image;
    QRect film, english, persian;
};
inline bool waitForFilmUnderLines(qulonglong window, QRgb filmColour, int tolerance, QRect picture, QRect upperBar,
                                  QRect lowerBar, QPoint hover, FilmUnderLines &look, int timeoutMs = 60000)
{
    return waitUntil([&] {
        look.image = hoverShot(window, hover);
        look.film = regionOf(look.image, filmColour, picture, tolerance);
        look.english = regionOf(look.image, kEnglishStrip, lowerBar, 6, 40);
        look.persian = regionOf(look.image, kPersianPanel, upperBar, 6, 40);
        return look.film.width() > 800 && !look.english.isNull() && !look.persian.isNull();
    }, timeoutMs);
}

// A button's label on a question's card: the pixels of its colour around their median, so that
// a stray pixel of a near colour elsewhere (the page lies dimmed under the barrier) does not
// stretch it. Empty while fewer than a few show.
inline QRect labelOnCard(const QImage &image, QRgb label, QRect whole)
{
    whole = whole.intersected(image.rect());
    QList<QPoint> points;
    for (int y = whole.top(); y <= whole.bottom(); ++y)
        for (int x = whole.left(); x <= whole.right(); ++x)
            if (near(image.pixel(x, y), label, 24))
                points.append(QPoint(x, y));
    if (points.size() < 4)
        return {};
    QList<int> xs, ys;
    for (const QPoint &p : points)
        xs.append(p.x()), ys.append(p.y());
    std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    const QPoint middle(xs.at(xs.size() / 2), ys.at(ys.size() / 2));
    QRect box;
    int kept = 0;
    for (const QPoint &p : points)
        if (qAbs(p.x() - middle.x()) <= 40 && qAbs(p.y() - middle.y()) <= 15) {
            box |= QRect(p, QSize(1, 1));
            ++kept;
        }
    return kept < 4 ? QRect() : box;
}
// The label once the card has grown in and stands still.
inline QRect settledLabelOnCard(qulonglong window, QRgb label, QRect whole, int timeoutMs)
{
    return settled(window, [&](const QImage &image) { return labelOnCard(image, label, whole); }, timeoutMs);
}

// Presses the add-to-Leitner button of the open entries popup (the second of
// the pink bar under its green header, looked for again before each press:
// the popup may still be moving) until the question before saving comes.
// The question's confirming label, or empty when no question came.
inline QRect askToSaveShownEntry(qulonglong window, QRect whole)
{
    const QRgb bar = qRgb(0xF4, 0x8F, 0xB1);
    const bool asked = waitUntil([&] {
        const QImage now = shot(window);
        const QRect popup = regionOf(now, kEntryHeader, whole);
        const QRect pink = popup.isNull() ? QRect() : regionOf(now, bar, popup.adjusted(0, 0, 0, 120));
        if (pink.isNull())
            return false;
        click(window, QPoint(pink.left() + 58, pink.center().y()));
        return waitUntil([&] { return !labelOnCard(shot(window), kConfirmLabel, whole).isNull(); }, 5000);
    }, 20000);
    return asked ? settledLabelOnCard(window, kConfirmLabel, whole, 20000) : QRect();
}

// Keeps a screenshot under <build>/screenshots/<folder> for a look.
inline void saveShot(const QImage &image, const char *folder, const char *name)
{
    const QString dir = QStringLiteral(VESK_BINARY_DIR "/screenshots/") + QString::fromLatin1(folder);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
    image.save(path);
    std::printf("screenshot: %s\n", qPrintable(path));
}
