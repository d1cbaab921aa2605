/*
 * Turns each analytics event into one JSON body and posts it over HTTP, or only logs it when the
 * settings turn sending off. A process-wide session sits in a static pointer beside an initialised
 * flag; initAnalytics creates it once an optional user-id step has succeeded. Until then the free
 * sendEvent drops events, and afterwards it forwards them to the session. The session reports the
 * HTTP status of a post through a future, which the free function ignores. resetAnalytics clears
 * flag and pointer together, so initAnalytics can run again.
 */
#include "core/util/analytics/ambilytics_session.h"

#include "core/util/json/json_value.h"
#include "core/util/log.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QSet>
#include <QUrlQuery>

#include <memory>

namespace {

// Holds null until initAnalytics fills it. Returning a reference lets callers replace or reset the
// one instance.
std::unique_ptr<AmbilyticsSession> &session()
{
    static std::unique_ptr<AmbilyticsSession> instance;
    return instance;
}
bool initialised = false;

// Gives a future that is already finished, so callers handle an unsent event just like a posted
// one.
QFuture<int> readyStatus(int status)
{
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    promise.addResult(status);
    promise.finish();
    return future;
}

// Joins the pairs in key order, so count 1 and name x give "{count: 1, name: x}".
QString paramsText(const QVariantMap &params)
{
    QStringList parts;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Keeps numbers as numbers: the listed integer types pass as qint64 and floats as double. Other
// types, unsigned 64-bit integers among them, go through Qt's own JSON conversion.
JsonValue jsonOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return JsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return JsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return JsonValue(value.toDouble());
    case QMetaType::QString: return JsonValue(value.toString());
    default: return JsonValue::fromQJson(QJsonValue::fromVariant(value));
    }
}

} // namespace

// _sessionId and _network are computed from _sessionStart and _settings, so the header must keep
// declaring those two first. The network manager is a child of the session and stays null when
// nothing may be sent.
AmbilyticsSession::AmbilyticsSession(QString appInstanceId, AnalyticsSettings settings, QObject *parent)
    : QObject(parent)
    , _appInstanceId(std::move(appInstanceId))
    , _settings(std::move(settings))
    , _sessionStart(QDateTime::currentDateTimeUtc())
    , _sessionId(_sessionStart.toString(Qt::ISODateWithMs))
    , _network(_settings.send ? new QNetworkAccessManager(this) : nullptr)
{
}

// Takes the network manager and its open replies along. Their finished handlers no longer run, so
// a pending future ends cancelled, without a status.
AmbilyticsSession::~AmbilyticsSession() = default;

// The match is exact and case-sensitive: "screen_view" is reserved, "ScreenView" is not.
bool AmbilyticsSession::isReserved(const QString &name)
{
    static const QSet<QString> reserved{
        "ad_activeview", "ad_click", "ad_exposure", "ad_impression", "ad_query", "ad_reward", "adunit_exposure",
        "app_background", "app_clear_data", "app_exception", "app_remove", "app_store_refund",
        "app_store_subscription_cancel", "app_store_subscription_convert", "app_store_subscription_renew",
        "app_uninstall", "app_update", "app_upgrade", "click", "dynamic_link_app_open", "dynamic_link_app_update",
        "dynamic_link_first_open", "error", "file_download", "firebase_campaign", "firebase_in_app_message_action",
        "firebase_in_app_message_dismiss", "firebase_in_app_message_impression", "first_open", "first_visit",
        "form_start", "form_submit", "in_app_purchase", "notification_dismiss", "notification_foreground",
        "notification_open", "notification_receive", "os_update", "page_view", "screen_view", "scroll",
        "session_start", "session_start_with_rollout", "user_engagement", "video_complete", "video_progress",
        "video_start", "view_search_results"};
    return reserved.contains(name);
}

QFuture<int> AmbilyticsSession::sendEvent(const QString &name, const QVariantMap &params)
{
    // Comes before the network check, so a reserved name is neither posted nor logged.
    if (isReserved(name))
        return readyStatus(0);
    if (!_network) {
        Log::i(QStringLiteral("sendEvent ") + name + QStringLiteral(" not sent (canned environment) appInstanceId ")
               + _appInstanceId + QStringLiteral(" params : ") + paramsText(params));
        return readyStatus(0);
    }

    // Written with the ordered writer: the keys leave in the order given here.
    JsonValue eventParams = JsonValue::object({
        {QStringLiteral("engagement_time_msec"), _sessionStart.msecsTo(QDateTime::currentDateTimeUtc())},
        {QStringLiteral("session_id"), _sessionId},
    });
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        eventParams.insert(it.key(), jsonOf(it.value()));
    // The events array holds exactly one event.
    const JsonValue body = JsonValue::object({
        {QStringLiteral("app_instance_id"), _appInstanceId},
        {QStringLiteral("events"), JsonValue::array({JsonValue::object({{QStringLiteral("name"), name},
                                                                         {QStringLiteral("params"), eventParams}})})},
    });

    QString host = _settings.host;
    // Drops one trailing slash, so a host with or without it gives the same path.
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    QUrl url(host + QStringLiteral("/mp/collect"));
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and servers often read that as a space. Encoding
    // first sends "a+b" as "a%2Bb".
    query.addQueryItem(QStringLiteral("firebase_app_id"), QString::fromUtf8(QUrl::toPercentEncoding(_settings.firebaseAppId)));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromUtf8(QUrl::toPercentEncoding(_settings.apiSecret)));
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    const QLocale locale = QLocale::system();
    // The C locale names no language, so it falls back to "en-US"; a name such as "de_DE" becomes
    // "de-DE".
    const QString languageTag = locale.language() == QLocale::C
                                    ? QStringLiteral("en-US")
                                    : locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
    request.setRawHeader("Accept-Language", languageTag.toLatin1());
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = _network->post(request, body.toJsonText());

    // The handler shares ownership, which keeps the promise alive after this function returns.
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> future = promise->future();
    const QString appInstanceId = _appInstanceId;
    connect(reply, &QNetworkReply::finished, this, [reply, promise, name, params, appInstanceId]() {
        reply->deleteLater();
        // Without an HTTP response the attribute is invalid and toInt gives 0, so a timeout reads
        // like an unsent event. An HTTP error such as 404 is returned as that number.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Log::i(QStringLiteral("sendEvent ") + name + QStringLiteral(" response : ") + QString::number(status)
               + QStringLiteral(" appInstanceId ") + appInstanceId + QStringLiteral(" params : ") + paramsText(params));
        promise->addResult(status);
        promise->finish();
    });
    return future;
}

// The future also finishes normally when the user-id step throws or is cancelled. Its completion
// therefore does not prove success; isAnalyticsInitialised does.
QFuture<void> initAnalytics(const QString &appInstanceId, const AnalyticsSettings &settings,
                            std::function<QFuture<void>()> ensureUserId)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // A repeated call keeps the existing session and ignores the new id and settings.
    if (initialised) {
        promise->finish();
        return future;
    }
    // The session and the flag must both be set before AppLaunch goes out, because the free
    // sendEvent checks them.
    auto start = [promise, appInstanceId, settings]() {
        session() = std::make_unique<AmbilyticsSession>(appInstanceId, settings);
        initialised = true;
        sendEvent(QStringLiteral("AppLaunch"), {{QStringLiteral("platform"), QStringLiteral("windows")}});
        promise->finish();
    };
    QFuture<void> stored;
    try {
        if (!ensureUserId) {
            start();
            return future;
        }
        stored = ensureUserId();
    } catch (...) {
        promise->finish();
        return future;
    }
    // Taking the future itself, not its value, lets this continuation run after an exception too.
    // A cancelled future skips it and reaches onCanceled. Both run in the application object's
    // thread.
    stored.then(QCoreApplication::instance(), [start, promise](QFuture<void> done) {
        try {
            // Does not block, as the future is already done; it rethrows a stored exception.
            done.waitForFinished();
        } catch (...) {
            promise->finish();
            return;
        }
        start();
    }).onCanceled(QCoreApplication::instance(), [promise]() { promise->finish(); });
    return future;
}

bool isAnalyticsInitialised()
{
    return initialised && session();
}

// Events that arrive before initialisation are dropped, not queued.
void sendEvent(const QString &name, const QVariantMap &params)
{
    if (!isAnalyticsInitialised())
        return;
    Log::i(QStringLiteral("event name ") + name);
    session()->sendEvent(name, params);
}

void resetAnalytics()
{
    initialised = false;
    session().reset();
}

QString UniqIdGenerator::generate()
{
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    QString digits;
    const QString hex = QStringLiteral("0123456789abcdef");
    for (int i = 0; i < 36; ++i) {
        int value = int(random.bounded(16));
        // Index 14 is fixed at 4. Index 19 keeps its two low bits and sets the 8 bit, giving 8, 9,
        // a or b: 6 becomes 2, then 10, written "a".
        if (i == 14)
            value = 4;
        else if (i == 19)
            value = (value & 3) | 8;
        digits.append(hex.at(value));
    }
    // 36 digits are drawn, but the last four are cut off.
    return digits.left(32);
}
