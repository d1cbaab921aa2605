#pragma once

#include "core/config/app_config.h"
#include "data/service/http/http_interceptor.h"
#include "data/service/http/http_types.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

// Replaces a client's network connection (the mock adapters of the "test" environment).
using HttpTransport = std::function<QFuture<HttpResponse>(const HttpRequestOptions &, const QUrl &)>;

// A JSON HTTP client over QNetworkAccessManager: base address, ordered
// interceptors and a transfer time-out on every request.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    // JSON bodies larger than this are parsed on the thread pool, not on the UI thread.
    static constexpr qsizetype kParseInPoolBytes = 256 * 1024;

    explicit HttpClient(QString baseUrl, QObject *parent = nullptr);
    ~HttpClient() override;

    const QString &baseUrl() const { return _baseUrl; }
    void setDefaultTimeoutMs(int ms) { _defaultTimeoutMs = ms; }
    int defaultTimeoutMs() const { return _defaultTimeoutMs; }
    // Answers with a larger body fail with an error (the AppConfig setting by default).
    void setMaxBodyBytes(qint64 bytes) { _maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return _maxBodyBytes; }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    void setTransport(HttpTransport transport) { _transport = std::move(transport); }

    QFuture<HttpResponse> fetch(HttpRequestOptions options);
    QFuture<HttpResponse> get(const QString &path, QList<QPair<QString, QString>> query = {},
                              QList<QPair<QByteArray, QByteArray>> headers = {});
    QFuture<HttpResponse> post(const QString &path, JsonValue data,
                               QList<QPair<QByteArray, QByteArray>> headers = {});

    QUrl resolve(const HttpRequestOptions &options) const;

private:
    using Promise = std::shared_ptr<QPromise<HttpResponse>>;
    void runRequestStage(size_t index, HttpRequestOptions options, Promise promise);
    void send(HttpRequestOptions options, Promise promise);
    void runResponseStage(size_t index, HttpResponse response, Promise promise);
    void runErrorStage(size_t index, HttpError error, Promise promise);
    QFuture<HttpResponse> sendOverNetwork(const HttpRequestOptions &options, const QUrl &url);

    QString _baseUrl;
    int _defaultTimeoutMs = kDefaultTimeoutMs;
    qint64 _maxBodyBytes = AppConfig::httpMaxBodyBytes();
    std::vector<std::shared_ptr<HttpInterceptor>> _interceptors;
    QNetworkAccessManager *_network = nullptr;
    HttpTransport _transport;
};
