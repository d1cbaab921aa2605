#pragma once

#include <QByteArray>
#include "core/util/json/json_value.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

// One request as the clients and their interceptors see it. Header names keep
// the case they were set with; lookups ignore case, as HTTP does.
struct HttpRequestOptions
{
    QByteArray method = "GET";
    // A path relative to the client's base address, or an absolute address.
    QString path;
    QList<QPair<QString, QString>> queryParameters;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The JSON body, written with its keys in order; none means no body.
    std::optional<JsonValue> data;
    // Transfer time-out in milliseconds; 0 takes the client's default.
    int timeoutMs = 0;
    // What the stages keep with the request for its answer; never sent.
    QVariantMap extra;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
};

struct HttpResponse
{
    int statusCode = 0;
    // A JSON answer arrives decoded; any other answer (or JSON that does not parse) as text.
    std::optional<JsonValue> jsonBody;
    QString textBody;
    QList<QPair<QByteArray, QByteArray>> headers;
    HttpRequestOptions requestOptions;

    QByteArray header(const QByteArray &name) const;
    bool isJson() const { return jsonBody.has_value(); }
    const JsonValue &json() const;
};

// The clients' error: a failed connection (no response) or a status outside 200-299.
class HttpError : public std::exception
{
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse,
        Cancelled,
        ConnectionError,
        Unknown,
    };

    HttpError(Kind kind, HttpRequestOptions requestOptions, std::optional<HttpResponse> response = {},
              QString message = {}, QString cause = {});

    Kind kind() const { return _kind; }
    const HttpRequestOptions &requestOptions() const { return _requestOptions; }
    const std::optional<HttpResponse> &response() const { return _response; }
    const QString &message() const { return _message; }
    const QString &cause() const { return _cause; }
    int statusCode() const { return _response ? _response->statusCode : 0; }

    // Names the kind, the message and the cause; never the headers or bodies.
    QString toString() const;
    const char *what() const noexcept override;

    static QString kindName(Kind kind);

private:
    Kind _kind;
    HttpRequestOptions _requestOptions;
    std::optional<HttpResponse> _response;
    QString _message;
    QString _cause;
    QByteArray _what;
};
