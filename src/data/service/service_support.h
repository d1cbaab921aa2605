#pragma once

#include "core/models/result.h"
#include "core/util/json/json_error.h"
#include "data/service/http/http_client.h"

#include <QFuture>

// The envelope decoding every real service shares.
namespace service_support {

// Raised when an answer's body is not what the call expects (a JSON object, or
// for the movie source a text holding one).
class UnexpectedBodyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class Body { Json, JsonInText };

inline JsonValue envelopeOf(const HttpResponse &response, Body body)
{
    if (body == Body::JsonInText) {
        if (response.isJson())
            throw UnexpectedBodyError("type error: the movie-source answer is not a text");
        const JsonValue parsed = JsonValue::parse(response.textBody);
        if (parsed.type() != JsonValue::Type::Object)
            throw UnexpectedBodyError("type error: the movie-source answer is not a JSON object");
        return parsed;
    }
    if (!response.isJson() || response.json().type() != JsonValue::Type::Object)
        throw UnexpectedBodyError("type error: the answer is not a JSON object");
    return response.json();
}

// Sends the request and decodes the answer's envelope; every error rises.
template<typename T>
QFuture<Result<T>> fetchResult(HttpClient *client, HttpRequestOptions options,
                               typename Result<T>::Converter convert, Body body = Body::Json)
{
    return client->fetch(std::move(options)).then(client, [convert, body](const HttpResponse &response) {
        return Result<T>::fromJson(envelopeOf(response, body), convert);
    });
}

inline HttpRequestOptions postJson(const QString &path, JsonValue data)
{
    HttpRequestOptions options;
    options.method = "POST";
    options.path = path;
    options.data = std::move(data);
    options.setHeader("Content-Type", "application/json");
    return options;
}

inline HttpRequestOptions get(const QString &path, QList<QPair<QString, QString>> query = {})
{
    HttpRequestOptions options;
    options.method = "GET";
    options.path = path;
    options.queryParameters = std::move(query);
    return options;
}

} // namespace service_support
