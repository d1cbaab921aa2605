#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

// The stream of links and files handed to the running application (a second
// launch forwards its argument here through the single-instance socket). The
// argument the application itself was started with is kept apart as the
// initial link; it is not part of the stream.
//
// While the application starts, no screen that could open a link exists yet
// (and the start-up screen replaces the whole page stack when it is done), so
// links are held instead of emitted: while hold() is in force, and whenever
// nobody listens. release() hands the held ones over, in arrival order.
class AppLinkSource : public QObject
{
    Q_OBJECT
public:
    static AppLinkSource &instance();

    void setInitialLink(const QString &link) { _initial = link; }
    QString initialLink() const { return _initial; }
    // The initial link, consumed: whoever opens it takes it, so it is opened once.
    QString takeInitialLink() { return std::exchange(_initial, {}); }
    // Files handed over before a player listened, to open after the initial
    // link, oldest first (a film and then its subtitles).
    void setPendingFiles(const QStringList &files) { _pendingFiles = files; }
    QStringList takePendingFiles() { return std::exchange(_pendingFiles, {}); }

    void deliver(const QString &link);

    void hold() { _holding = true; }
    bool isHolding() const { return _holding; }
    // Ends holding and gives the held links, oldest first.
    QStringList release();

    // Whether the text is a link of the application's URL scheme rather than a
    // file (a path or a file URL).
    static bool isSchemeLink(const QString &text);

signals:
    void linkReceived(const QString &link);

private:
    QString _initial;
    QStringList _held;
    QStringList _pendingFiles;
    bool _holding = false;
};
