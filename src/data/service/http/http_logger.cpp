#include "data/service/http/http_logger.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {

QMutex sinkMutex;
HttpLogger::Sink &sink()
{
    static HttpLogger::Sink s;
    return s;
}

const QString kMask = QStringLiteral("*****");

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

const QSet<QString> &HttpLogger::maskedKeys()
{
    static const QSet<QString> keys{QStringLiteral("password"), QStringLiteral("newPassword"),
                                    QStringLiteral("refreshToken"), QStringLiteral("jwtToken"),
                                    QStringLiteral("verifyCode")};
    return keys;
}

QJsonValue HttpLogger::mask(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (maskedKeys().contains(it.key()))
                it.value() = kMask;
            else
                it.value() = mask(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(mask(item));
        return array;
    }
    return value;
}

QString HttpLogger::maskedText(const QVariant &body)
{
    QJsonValue json;
    if (body.canConvert<QJsonValue>() && body.userType() != QMetaType::QString
        && body.userType() != QMetaType::QByteArray) {
        json = body.value<QJsonValue>();
    } else {
        // Text bodies are shown only when they are JSON that can be masked.
        const QByteArray bytes = body.toString().toUtf8();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            return QStringLiteral("<%1 bytes of text>").arg(bytes.size());
        json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    const QJsonValue masked = mask(json);
    if (masked.isObject())
        return QString::fromUtf8(QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact));
    if (masked.isArray())
        return QString::fromUtf8(QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact));
    if (masked.isString())
        return masked.toString();
    if (masked.isNull() || masked.isUndefined())
        return QStringLiteral("null");
    return masked.toVariant().toString();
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
        if (line.isEmpty()) {
            lines << line;
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += kMaxWidth)
            lines << line.mid(at, kMaxWidth);
    }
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
    if (_options.requestBody && !options.data.isUndefined())
        write(QStringLiteral("    body: ") + maskedText(QVariant::fromValue(options.data)));
    return vesk_future::ready(std::move(options));
}

QFuture<HttpResponse> HttpLogger::onResponse(HttpResponse response)
{
    if (_options.responseBody) {
        write(QStringLiteral("<-- %1 ").arg(response.statusCode) + requestLine(response.requestOptions));
        write(QStringLiteral("    ") + maskedText(response.data));
    }
    return vesk_future::ready(std::move(response));
}

QFuture<HttpResponse> HttpLogger::onError(HttpError error)
{
    if (_options.errors) {
        write(QStringLiteral("<-- error ") + requestLine(error.requestOptions()));
        write(QStringLiteral("    ") + error.toString());
        if (_options.responseBody && error.response())
            write(QStringLiteral("    ") + maskedText(error.response()->data));
    }
    return vesk_future::failedWith<HttpResponse>(std::move(error));
}
