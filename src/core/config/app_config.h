#pragma once

// Header-only on purpose: every layer (services, repositories, views) reads the
// build configuration, while the container that chooses it lives in the app.
// The defaults of the on-disk data's settings are generated with the dictionary
// asset, into an include folder given to the data layer and those above it.

#include "core/config/local_db_defaults.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// The distribution channel of a build, reported with install and update events.
enum class DownloadSource { WEBSITE, CafeBazaar };

inline QString downloadSourceText(DownloadSource source)
{
    switch (source) {
    case DownloadSource::WEBSITE: return QStringLiteral("WEBSITE");
    case DownloadSource::CafeBazaar: return QStringLiteral("CafeBazaar");
    }
    return {};
}

class AppConfig
{
public:
    virtual ~AppConfig() = default;
    virtual QString apiHost() const = 0;
    virtual DownloadSource downloadSource() const = 0;
    virtual QString environment() const = 0;
    // The online translation service: its address and the two-part key ("a.b")
    // its request token is mixed with. The key is never logged.
    virtual QString translateHost() const { return setting("TRANSLATE_HOST", QStringLiteral("https://translate.google.com")); }
    virtual QString translateTokenKey() const { return setting("TRANSLATE_TOKEN_KEY", QStringLiteral("406398.2087938574")); }

    // A named setting of this configuration (a host, a key, a password of an
    // asset). The environment variable VESK_<name> overrides the built-in
    // default, so deployments never need to edit the code to change one.
    static QString setting(const char *name, const QString &defaultValue)
    {
        const QByteArray variable = QByteArray("VESK_") + name;
        if (qEnvironmentVariableIsSet(variable.constData()))
            return qEnvironmentVariable(variable.constData());
        return defaultValue;
    }

    // The analytics data stream and the movie-source key are settings of the
    // installation: nothing secret is built in, and none of them is ever logged.
    QString analyticsHost() const
    {
        return setting("ANALYTICS_HOST", QStringLiteral("https://www.google-analytics.com"));
    }
    QString analyticsApiSecret() const { return setting("ANALYTICS_API_SECRET", QString()); }
    QString analyticsAppId() const { return setting("ANALYTICS_APP_ID", QString()); }
    // The maker's image host: catalogue posters, covers, people's images and the
    // player's background image are this address followed by the record's path.
    // Always ends in exactly one slash.
    virtual QString imageHost() const
    {
        QString host = setting("IMAGE_HOST", QStringLiteral("https://image.veskplayer.ir/"));
        while (host.endsWith(QLatin1Char('/')))
            host.chop(1);
        return host + QLatin1Char('/');
    }
    // Whether analytics events are posted; otherwise they are only logged.
    virtual bool sendsAnalytics() const { return true; }

    // The largest answer body the HTTP clients read, in bytes (32 MB unless set):
    // a larger one is refused with an error instead of filling the memory.
    static qint64 httpMaxBodyBytes()
    {
        bool ok = false;
        const qint64 bytes = setting("HTTP_MAX_BODY_BYTES", QString()).toLongLong(&ok);
        return ok && bytes > 0 ? bytes : qint64(32) * 1024 * 1024;
    }

    // The catalogue player: a PEM file of CA certificates that https film
    // servers are checked against besides the system's store; "" for the
    // system's store alone.
    QString videoCaFile() const { return setting("VIDEO_CA_FILE", QString()); }

    // A PEM file holding the RSA private key of the movie-source links; empty
    // means "makhzan_private_key.pem" beside the program.
    virtual QString makhzanPrivateKeyFile() const { return setting("MAKHZAN_PRIVATE_KEY_FILE", QString()); }

    // The maker's contact points (the about screen) and the movie-source
    // server offered before the learner has set one (the settings screen).
    QString websiteAddress() const { return setting("WEBSITE_ADDRESS", QStringLiteral("https://veskplayer.ir")); }
    QString supportPageAddress() const
    {
        return setting("SUPPORT_PAGE_ADDRESS", QStringLiteral("https://veskplayer.ir/support"));
    }
    QString supportEmail() const { return setting("SUPPORT_EMAIL", QStringLiteral("support@veskplayer.ir")); }
    QString telegramChannel() const { return setting("TELEGRAM_CHANNEL", QStringLiteral("veskplayer")); }
    QString telegramGroup() const { return setting("TELEGRAM_GROUP", QStringLiteral("veskplayer_group")); }
    QString instagramHandle() const { return setting("INSTAGRAM_HANDLE", QStringLiteral("veskplayer")); }
    virtual QString defaultMakhzanAddress() const
    {
        return setting("DEFAULT_MAKHZAN_ADDRESS", QStringLiteral("https://veskplayer.ir/makhzan/"));
    }

    // The on-disk data: the dictionary asset's path (relative to the program's
    // directory) and the inputs of its zip password and of the box key. The
    // passwords are built from these at run time; none of them is ever logged.
    // The box key must stay the same between runs, or the stored words are lost.
    virtual QString dictionaryAssetPath() const
    {
        return setting("DICTIONARY_ASSET", QStringLiteral(VESK_DICTIONARY_ASSET_DEFAULT));
    }
    virtual QString liteDbPasswordTime() const
    {
        return setting("LITE_DB_PASSWORD_TIME", QStringLiteral(VESK_LITE_DB_PASSWORD_TIME_DEFAULT));
    }
    virtual QString liteDbPasswordText() const
    {
        return setting("LITE_DB_PASSWORD_TEXT", QStringLiteral(VESK_LITE_DB_PASSWORD_TEXT_DEFAULT));
    }
    virtual QString liteDbPasswordBase64() const
    {
        return setting("LITE_DB_PASSWORD_BASE64", QStringLiteral(VESK_LITE_DB_PASSWORD_BASE64_DEFAULT));
    }
    virtual QString kestoDbPasswordTime() const
    {
        return setting("KESTO_DB_PASSWORD_TIME", QStringLiteral("2021-09-02 20:13:45.000"));
    }
    virtual QString kestoDbPasswordText() const
    {
        return setting("KESTO_DB_PASSWORD_TEXT", QStringLiteral("VeskKestoStore"));
    }
    virtual QString kestoDbPasswordBase64() const
    {
        return setting("KESTO_DB_PASSWORD_BASE64", QStringLiteral("bGVhcm5lci13b3Jkcy1ib3g="));
    }
};

class ProdConfig : public AppConfig
{
public:
    QString apiHost() const override { return setting("API_HOST", QStringLiteral("https://api.veskplayer.ir/")); }
    DownloadSource downloadSource() const override { return DownloadSource::CafeBazaar; }
    QString environment() const override { return QStringLiteral("prod"); }
};

class DevConfig : public AppConfig
{
public:
    QString apiHost() const override { return setting("API_HOST", QStringLiteral("https://localhost:5002/")); }
    DownloadSource downloadSource() const override { return DownloadSource::WEBSITE; }
    QString environment() const override { return QStringLiteral("dev"); }
};

// The canned environment: every answer comes from this machine. Its images and
// films are served by the program itself on a loopback port known only once
// it listens (`cannedHost`, "http://127.0.0.1:<port>/"), and no setting sends
// an image, an analytics event or a movie-source check anywhere else.
class TestConfig : public AppConfig
{
public:
    explicit TestConfig(QString cannedHost = QStringLiteral("http://127.0.0.1:0/")) : _cannedHost(std::move(cannedHost)) {}
    QString apiHost() const override { return setting("API_HOST", QStringLiteral("https://localhost:5001/")); }
    DownloadSource downloadSource() const override { return DownloadSource::WEBSITE; }
    QString environment() const override { return QStringLiteral("test"); }
    // The canned movie-source answers are encrypted for a key pair of their
    // own, made at build time and kept beside the program.
    QString makhzanPrivateKeyFile() const override
    {
        return setting("MAKHZAN_PRIVATE_KEY_FILE",
                       QCoreApplication::applicationDirPath() + QStringLiteral("/makhzan_test_private_key.pem"));
    }
    QString imageHost() const override { return _cannedHost; }
    bool sendsAnalytics() const override { return false; }
    // The canned movie source answers any address; this one only names it.
    QString defaultMakhzanAddress() const override { return kCannedMakhzanAddress; }

    // The movie-source address of the canned login and settings: a name that
    // never resolves, for no request goes to it.
    static inline const QString kCannedMakhzanAddress = QStringLiteral("https://makhzan.canned.invalid");

private:
    QString _cannedHost;
};
