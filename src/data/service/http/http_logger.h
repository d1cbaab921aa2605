#pragma once

#include "data/service/http/http_interceptor.h"

#include <QSet>
#include <QString>

#include <functional>

// Compact request/response logger. Whatever it writes masks the "Authorization"
// header and the values of the secret JSON keys.
class HttpLogger : public HttpInterceptor
{
public:
    struct Options
    {
        bool requestLine = true;
        bool requestHeaders = false;
        bool requestBody = false;
        bool responseBody = false;
        bool errors = true;
    };

    static constexpr int kMaxWidth = 90;

    explicit HttpLogger(Options options);

    QFuture<HttpRequestOptions> onRequest(HttpRequestOptions options) override;
    QFuture<HttpResponse> onResponse(HttpResponse response) override;
    QFuture<HttpResponse> onError(HttpError error) override;

    static const QSet<QString> &maskedKeys();
    static JsonValue mask(const JsonValue &value);
    static QString maskedText(const JsonValue &body);
    // A text body is shown only when it is JSON that can be masked.
    static QString maskedText(const QString &body);
    static QByteArray maskedHeaderValue(const QByteArray &name, const QByteArray &value);

    // Every line goes here; by default to the debug console.
    using Sink = std::function<void(const QString &)>;
    static void setSink(Sink sink);

private:
    void write(const QString &text) const;

    Options _options;
};
