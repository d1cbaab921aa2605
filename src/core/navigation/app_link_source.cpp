/*
 * Passes incoming non-empty links on at once, or keeps them until release() while holding is on or
 * nobody is connected to linkReceived.
 */
#include "core/navigation/app_link_source.h"

#include <QMetaMethod>

AppLinkSource &AppLinkSource::instance()
{
    static AppLinkSource *source = new AppLinkSource();
    return *source;
}

void AppLinkSource::deliver(const QString &link)
{
    if (link.isEmpty())
        return;
    if (_holding || !isSignalConnected(QMetaMethod::fromSignal(&AppLinkSource::linkReceived))) {
        _held.append(link);
        return;
    }
    emit linkReceived(link);
}

QStringList AppLinkSource::release()
{
    _holding = false;
    QStringList held;
    // The swap empties _held, so no link is given out twice.
    held.swap(_held);
    return held;
}

bool AppLinkSource::isSchemeLink(const QString &text)
{
    return text.contains(QLatin1String("vesklink://"), Qt::CaseInsensitive);
}
