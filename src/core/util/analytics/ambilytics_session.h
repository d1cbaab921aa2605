#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// The settings of the analytics data stream. The secret is never logged.
struct AnalyticsSettings
{
    // Scheme and host of the collection endpoint, e.g. "https://www.google-analytics.com".
    QString host;
    QString apiSecret;
    QString firebaseAppId;
    // False in the canned environment: each event is logged in place of its post.
    bool send = true;
};

// Posts one Measurement Protocol event per call.
class AmbilyticsSession : public QObject
{
public:
    AmbilyticsSession(QString appInstanceId, AnalyticsSettings settings, QObject *parent = nullptr);
    ~AmbilyticsSession() override;

    const QString &appInstanceId() const { return _appInstanceId; }
    const QString &sessionId() const { return _sessionId; }
    static constexpr int kTimeoutMs = 30000;

    static bool isReserved(const QString &name);

    // Completes with the response status (0 when nothing was sent or the request failed).
    // Without `send` nothing leaves the machine: the event is logged as not sent.
    QFuture<int> sendEvent(const QString &name, const QVariantMap &params);

private:
    QString _appInstanceId;
    AnalyticsSettings _settings;
    QDateTime _sessionStart;
    QString _sessionId;
    // Its own network access and no request logging: the query carries the API secret.
    // Made only for a session that sends.
    QNetworkAccessManager *_network = nullptr;
};

// Process-wide session. `ensureUserId` stores a "userId" in the preferences when
// there is none; an error in it leaves analytics uninitialised.
QFuture<void> initAnalytics(const QString &appInstanceId, const AnalyticsSettings &settings,
                            std::function<QFuture<void>()> ensureUserId = {});
bool isAnalyticsInitialised();
void sendEvent(const QString &name, const QVariantMap &params);
// Ends the process-wide session (tests start from a clean state).
void resetAnalytics();

class UniqIdGenerator
{
public:
    static QString generate();
};
