#pragma once

#include <QString>
#include <QUrl>

// The maker's contact points, from the build configuration's settings.
struct ContactSettings
{
    QString supportPage;
    QString website;
    QString email;
    QString telegramChannel;
    QString telegramGroup;
    QString instagram;
};

// The addresses the contact buttons open. Each is built from its parts, never
// pasted together: a handle is one percent-encoded path segment of the
// service's fixed https address, the e-mail a "mailto:" of one well-formed
// address, and the pages are taken only as absolute http or https addresses.
// Anything else gives an empty address, which is never opened.
namespace contact_links {

QUrl telegram(const QString &handle);
QUrl instagram(const QString &handle);
QUrl mailto(const QString &email);
QUrl webPage(const QString &address);
// The website as the button shows it: without its scheme prefix.
QString withoutScheme(const QString &address);

} // namespace contact_links
