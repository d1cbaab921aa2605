/*
 * Turns contact settings into links that are either complete or empty. The two handle services
 * share profile() and differ only in the base passed to it, while the e-mail and page functions
 * check their own input.
 */
#include "presentation/page/about_us/contact_links.h"

#include "core/util/validators.h"

namespace contact_links {

namespace {

// The handle " a/b " becomes the segment "a%2Fb". A leading "@" would be encoded as well, so
// handles come without it.
QUrl profile(const QString &base, const QString &handle)
{
    const QString trimmed = handle.trimmed();
    // Without this an empty handle would link to the service's front page.
    if (trimmed.isEmpty())
        return {};
    // Every character outside the unreserved set is encoded, so "/", "?", "#"
    // and "@" stay inside the one segment.
    return QUrl(base + QString::fromLatin1(QUrl::toPercentEncoding(trimmed)), QUrl::StrictMode);
}

} // namespace

QUrl telegram(const QString &handle)
{
    return profile(QStringLiteral("https://t.me/"), handle);
}

QUrl instagram(const QString &handle)
{
    return profile(QStringLiteral("https://www.instagram.com/"), handle);
}

QUrl mailto(const QString &email)
{
    const QString address = email.trimmed();
    if (!Validators::isValidEmail(address))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url;
}

QUrl webPage(const QString &address)
{
    // Text without a scheme, such as "site/help", parses as relative and is refused below.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

QString withoutScheme(const QString &address)
{
    QString text = address.trimmed();
    for (const char *prefix : {"https://", "http://"}) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return text.mid(int(qstrlen(prefix)));
    }
    return text;
}

} // namespace contact_links
