/*
 * Lets a film address through only if its trimmed text parses strictly as an http or https URL
 * with a host, and returns it in percent-encoded form.
 */
#include "page/player/video_address.h"

#include <QUrl>

std::optional<QString> VideoAddress::networkAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}
