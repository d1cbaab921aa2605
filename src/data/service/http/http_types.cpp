/*
 * Implements the header lookups and edits of requests and responses, and the texts of the HTTP
 * error. Headers are lists of pairs, so a name may occur more than once and each method settles
 * which entry counts.
 */
#include "data/service/http/http_types.h"

#include <QJsonDocument>

QByteArray HttpRequestOptions::header(const QByteArray &name) const
{
    // The first match wins. An absent header and an empty one both read as empty; hasHeader tells
    // them apart.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpRequestOptions::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpRequestOptions::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Only the first match changes, and it keeps its stored spelling: setting "content-type" over
    // "Content-Type" leaves "Content-Type".
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void HttpRequestOptions::removeHeader(const QByteArray &name)
{
    // Removes every match, unlike setHeader, which stops at the first.
    headers.removeIf([&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

const JsonValue &HttpResponse::json() const
{
    // The method returns a reference, so the fallback has to outlive the call.
    static const JsonValue none;
    return jsonBody ? *jsonBody : none;
}

HttpError::HttpError(Kind kind, HttpRequestOptions requestOptions, std::optional<HttpResponse> response,
                     QString message, QString cause)
    : _kind(kind)
    , _requestOptions(std::move(requestOptions))
    , _response(std::move(response))
    , _message(std::move(message))
    , _cause(std::move(cause))
{
    // Built once here, because what() may not throw and hands out a pointer that must stay valid
    // as long as the error.
    _what = toString().toUtf8();
}

QString HttpError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connection time-out");
    case Kind::SendTimeout: return QStringLiteral("send time-out");
    case Kind::ReceiveTimeout: return QStringLiteral("receive time-out");
    case Kind::BadCertificate: return QStringLiteral("bad certificate");
    case Kind::BadResponse: return QStringLiteral("bad response");
    case Kind::Cancelled: return QStringLiteral("cancelled");
    case Kind::ConnectionError: return QStringLiteral("connection error");
    case Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString HttpError::toString() const
{
    // One arg call with three texts fills the places in a single pass, so a "%3" inside the
    // message stays as it is.
    return QStringLiteral("HttpError [%1]: %2 Error: %3")
        .arg(kindName(_kind), _message.isEmpty() ? QStringLiteral("null") : _message,
             _cause.isEmpty() ? QStringLiteral("null") : _cause);
}

const char *HttpError::what() const noexcept
{
    return _what.constData();
}
