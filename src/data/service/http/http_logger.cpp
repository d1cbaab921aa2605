/*
 * Writes requests, answers and errors as text while passing them on unchanged. Each handler checks
 * its options, formats the parts that are switched on, and hands them to `write`, which wraps the
 * text and sends it to the sink or to qDebug. JSON bodies are masked on a copy, so the data that
 * travels on keeps its real values. The sink is shared by every logger and guarded by one mutex.
 */
#include "data/service/http/http_logger.h"

#include <QDebug>
#include <QMutex>

namespace {

QMutex sinkMutex;
// An empty sink means qDebug. Hold `sinkMutex` while using the returned reference.
HttpLogger::Sink &sink()
{
    static HttpLogger::Sink s;
    return s;
}

const QString kMask = QStringLiteral("*****");

// Shows names and values unencoded, for reading. Parameters follow a query already in the path:
// "/a?x=1" with y=2 gives "GET /a?x=1&y=2".
QString requestLine(const HttpRequestOptions &options)
{
    QString line = QString::fromLatin1(options.method) + QLatin1Char(' ') + options.path;
    if (!options.queryParameters.isEmpty()) {
        QStringList parts;
        for (const auto &[key, value] : options.queryParameters)
            parts << key + QLatin1Char('=') + value;
        line += (options.path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
                + parts.join(QLatin1Char('&'));
    }
    return line;
}

} // namespace

HttpLogger::HttpLogger(Options options)
    : _options(options)
{
}

// Keys are compared exactly, including case, so a new spelling needs its own entry.
const QSet<QString> &HttpLogger::maskedKeys()
{
    static const QSet<QString> keys{QStringLiteral("password"), QStringLiteral("newPassword"),
                                    QStringLiteral("refreshToken"), QStringLiteral("jwtToken"),
                                    QStringLiteral("verifyCode")};
    return keys;
}

// Rebuilds objects and arrays recursively. A listed key has its whole value replaced, even an
// object or array, while other scalars are returned as they are.
JsonValue HttpLogger::mask(const JsonValue &value)
{
    if (value.type() == JsonValue::Type::Object) {
        JsonValue::Object members;
        for (const auto &[key, item] : value.toObject())
            members.emplace_back(key, maskedKeys().contains(key) ? JsonValue(kMask) : mask(item));
        return JsonValue::object(std::move(members));
    }
    if (value.isArray()) {
        JsonValue::Array items;
        for (const JsonValue &item : value.toArray())
            items.push_back(mask(item));
        return JsonValue::array(std::move(items));
    }
    return value;
}

QString HttpLogger::maskedText(const JsonValue &body)
{
    return mask(body).toJsonString();
}

// Masking needs the JSON structure, so text that does not parse is replaced by its UTF-8 size.
QString HttpLogger::maskedText(const QString &body)
{
    try {
        return maskedText(JsonValue::parse(body));
    } catch (const std::exception &) {
        return QStringLiteral("<%1 bytes of text>").arg(body.toUtf8().size());
    }
}

QByteArray HttpLogger::maskedHeaderValue(const QByteArray &name, const QByteArray &value)
{
    if (name.compare("authorization", Qt::CaseInsensitive) == 0)
        return kMask.toLatin1();
    return value;
}

void HttpLogger::setSink(Sink s)
{
    QMutexLocker lock(&sinkMutex);
    sink() = std::move(s);
}

void HttpLogger::write(const QString &text) const
{
    // Compact output: no line longer than the console width.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The loop below adds nothing for an empty line, so blank lines are kept here.
        if (line.isEmpty()) {
            lines << line;
            continue;
        }
        // A line of 2 * kMaxWidth + 1 characters becomes three, the last with one character.
        for (qsizetype at = 0; at < line.size(); at += kMaxWidth)
            lines << line.mid(at, kMaxWidth);
    }
    // Held over the whole loop so that lines from different threads do not mix. The mutex is not
    // recursive, so a sink must not log through this class or call `setSink`.
    QMutexLocker lock(&sinkMutex);
    for (const QString &line : lines) {
        if (sink())
            sink()(line);
        else
            qDebug().noquote() << line;
    }
}

QFuture<HttpRequestOptions> HttpLogger::onRequest(HttpRequestOptions options)
{
    if (_options.requestLine)
        write(QStringLiteral("--> ") + requestLine(options));
    if (_options.requestHeaders) {
        for (const auto &[name, value] : options.headers)
            write(QStringLiteral("    ") + QString::fromLatin1(name) + QStringLiteral(": ")
                  + QString::fromLatin1(maskedHeaderValue(name, value)));
    }
    if (_options.requestBody && options.data)
        write(QStringLiteral("    body: ") + maskedText(*options.data));
    return vesk_future::ready(std::move(options));
}

// Without `responseBody` a successful answer leaves no trace, not even its status.
QFuture<HttpResponse> HttpLogger::onResponse(HttpResponse response)
{
    if (_options.responseBody) {
        write(QStringLiteral("<-- %1 ").arg(response.statusCode) + requestLine(response.requestOptions));
        write(QStringLiteral("    ") + (response.jsonBody ? maskedText(*response.jsonBody) : maskedText(response.textBody)));
    }
    return vesk_future::ready(std::move(response));
}

QFuture<HttpResponse> HttpLogger::onError(HttpError error)
{
    if (_options.errors) {
        write(QStringLiteral("<-- error ") + requestLine(error.requestOptions()));
        write(QStringLiteral("    ") + error.toString());
        if (_options.responseBody && error.response())
            write(QStringLiteral("    ")
                  + (error.response()->jsonBody ? maskedText(*error.response()->jsonBody)
                                                : maskedText(error.response()->textBody)));
    }
    // Failing with the same error lets later stages and the caller still receive it; returning a
    // response would count as success.
    return vesk_future::failedWith<HttpResponse>(std::move(error));
}
