#pragma once

#include "core/config/package_info.h"
#include "presentation/base/state_data.h"
#include "presentation/base/view_model.h"
#include "presentation/page/about_us/contact_links.h"
#include "presentation/resource/strings.h"

#include <QFuture>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The about screen's record: the package information, absent until read.
struct AboutUsData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(aboutUsData)
    Q_PROPERTY(bool hasPackageInfo READ hasPackageInfo)
    // "V" and the version; "" while the package information is absent.
    Q_PROPERTY(QString versionText READ versionText)
    // The build's number in the current language ("Build 7"); "" while absent.
    Q_PROPERTY(QString buildText READ buildText)
public:
    std::optional<PackageInfo> packageInfo;

    bool hasPackageInfo() const { return packageInfo.has_value(); }
    QString versionText() const { return packageInfo ? QStringLiteral("V") + packageInfo->version : QString(); }
    QString buildText() const
    {
        return packageInfo && !packageInfo->buildNumber.isEmpty() ? Strings::build_number().arg(packageInfo->buildNumber)
                                                                  : QString();
    }

    bool operator==(const AboutUsData &o) const
    {
        const auto key = [](const std::optional<PackageInfo> &p) {
            return p ? QStringList{p->version, p->buildNumber, p->appName, p->packageName, p->buildSignature,
                                   p->installerStore}
                     : QStringList();
        };
        return hasPackageInfo() == o.hasPackageInfo() && key(packageInfo) == key(o.packageInfo) && sameFlags(o);
    }
};

// Reads the package information and opens the contact buttons' addresses.
class AboutUsViewModel : public ViewModel<AboutUsData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    Q_PROPERTY(QString telegramChannelText READ telegramChannelText CONSTANT)
    Q_PROPERTY(QString telegramGroupText READ telegramGroupText CONSTANT)
    Q_PROPERTY(QString instagramText READ instagramText CONSTANT)
    Q_PROPERTY(QString websiteText READ websiteText CONSTANT)
    Q_PROPERTY(QString emailText READ emailText CONSTANT)
public:
    using PackageInfoReader = std::function<QFuture<PackageInfo>()>;
    // Hands an address to the platform; false when it could not be opened.
    using Opener = std::function<bool(const QUrl &)>;

    AboutUsViewModel(AboutUsData initial, ContactSettings contacts, PackageInfoReader readPackageInfo,
                     Opener opener = {});

    QFuture<void> init();

    // The address each button opens (empty when its setting is not usable).
    enum class Contact { SupportPage, TelegramChannel, TelegramGroup, Instagram, Website, Email };
    Q_ENUM(Contact)
    QUrl addressOf(Contact contact) const;
    // Opens the address; a missing address or a failed opening shows the "error" snack bar.
    Q_INVOKABLE bool open(Contact contact);

    Q_INVOKABLE void start() { init(); }

    QString telegramChannelText() const { return QStringLiteral("@") + _contacts.telegramChannel; }
    QString telegramGroupText() const { return QStringLiteral("@") + _contacts.telegramGroup; }
    QString instagramText() const { return QStringLiteral("@") + _contacts.instagram; }
    QString websiteText() const { return contact_links::withoutScheme(_contacts.website); }
    QString emailText() const { return _contacts.email; }

private:
    void _updateState(const PackageInfo &info);

    ContactSettings _contacts;
    PackageInfoReader _readPackageInfo;
    Opener _opener;
};
