/*
 * Fills the about screen's record from one asynchronous read and turns a pressed contact button
 * into a link for the opener. init() runs the injected reader and publishes its answer through
 * _updateState; open() resolves the button with addressOf from the settings kept at construction.
 * Neither path waits for the other, so the buttons work before the read has finished.
 */
#include "presentation/page/about_us/about_us_view_model.h"

#include "core/util/snack_bar_helper.h"
#include "presentation/resource/strings.h"

#include <QDebug>
#include <QDesktopServices>

// An empty opener falls back to QDesktopServices, so open() can call _opener unchecked.
AboutUsViewModel::AboutUsViewModel(AboutUsData initial, ContactSettings contacts, PackageInfoReader readPackageInfo,
                                   Opener opener)
    : ViewModel(std::move(initial))
    , _contacts(std::move(contacts))
    , _readPackageInfo(std::move(readPackageInfo))
    , _opener(opener ? std::move(opener) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

QFuture<void> AboutUsViewModel::init()
{
    // With this as context, the continuation is dropped if the view model is destroyed first. A
    // failed read skips it too and leaves the record unchanged.
    return _readPackageInfo().then(this, [this](const PackageInfo &info) {
        qDebug().noquote() << QStringList{info.version, info.appName, info.buildNumber, info.buildSignature,
                                          info.packageName, info.installerStore}
                                  .join(QStringLiteral(" , "));
        _updateState(info);
    });
}

void AboutUsViewModel::_updateState(const PackageInfo &info)
{
    AboutUsData next = value();
    next.packageInfo = info;
    setStateData(next);
}

QUrl AboutUsViewModel::addressOf(Contact contact) const
{
    switch (contact) {
    case Contact::SupportPage:
        // No in-app web view here: the support chat opens in the default browser.
        return contact_links::webPage(_contacts.supportPage);
    case Contact::TelegramChannel:
        return contact_links::telegram(_contacts.telegramChannel);
    case Contact::TelegramGroup:
        return contact_links::telegram(_contacts.telegramGroup);
    case Contact::Instagram:
        return contact_links::instagram(_contacts.instagram);
    case Contact::Website:
        return contact_links::webPage(_contacts.website);
    case Contact::Email:
        return contact_links::mailto(_contacts.email);
    }
    // Reached only by a value outside the enumeration.
    return {};
}

bool AboutUsViewModel::open(Contact contact)
{
    const QUrl url = addressOf(contact);
    if (url.isEmpty() || !_opener(url)) {
        SnackBarHelper::showErrorSnackbar(Strings::error());
        return false;
    }
    return true;
}
