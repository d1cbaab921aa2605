#pragma once

#include <QObject>
#include <QString>

// The stream of links and files handed to the running application (a second
// launch forwards its argument here through the single-instance socket). The
// argument the application itself was started with is kept apart as the
// initial link; it is not part of the stream.
class AppLinkSource : public QObject
{
    Q_OBJECT
public:
    static AppLinkSource &instance();

    void setInitialLink(const QString &link) { _initial = link; }
    QString initialLink() const { return _initial; }

    void deliver(const QString &link) { emit linkReceived(link); }

signals:
    void linkReceived(const QString &link);

private:
    QString _initial;
};
