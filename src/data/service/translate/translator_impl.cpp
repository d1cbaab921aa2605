/*
 * Turns a text into one HTTP GET and the JSON reply back into a Translation. translate() derives a
 * token from the text, has buildQuery() encode the parameters, sends the request and, once the
 * reply finishes, passes status and body to parseAnswer(). Those two helpers are static and touch
 * no members, so they work without a network. Failures found on the way travel as failed results
 * inside the future, not as exceptions, so callers must look at the result itself.
 */
#include "data/service/translate/translator_impl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QUrl>

#include <memory>

namespace {

Result<Translation> failed(const QString &message) { return Result<Translation>::caught(message); }

// The text form of one JSON value as the answer's pieces are read.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: return QString::number(value.toDouble());
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, undefined, arrays and objects add nothing, so an empty entry does not fail the whole
    // answer.
    default: return {};
    }
}

} // namespace

// When fromKey() yields no generator, construction still succeeds and translate() reports the
// missing key on each call.
TranslatorImpl::TranslatorImpl(QString host, const QString &tokenKey, int timeoutMs, QObject *parent)
    : QObject(parent), _host(std::move(host)), _token(TranslateTokenGenerator::fromKey(tokenKey)),
      _timeoutMs(timeoutMs), _network(new QNetworkAccessManager(this))
{
    while (_host.endsWith(QLatin1Char('/')))
        _host.chop(1);
}

QByteArray TranslatorImpl::buildQuery(const QString &text, const QString &from, const QString &to,
                                      const QString &token)
{
    const QList<QPair<QByteArray, QString>> items{
        {"client", QStringLiteral("t")}, {"sl", from},  {"tl", to},
        {"hl", to},                      {"dt", QStringLiteral("t")},
        {"ie", QStringLiteral("UTF-8")}, {"oe", QStringLiteral("UTF-8")},
        {"otf", QStringLiteral("1")},    {"ssel", QStringLiteral("0")},
        {"tsel", QStringLiteral("0")},   {"kc", QStringLiteral("7")},
        {"tk", token},                   {"q", text},
    };
    QByteArray query;
    for (const auto &[key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        // Values are encoded as UTF-8 bytes: "a b&c" becomes "a%20b%26c", so an ampersand in the
        // text cannot start a new parameter.
        query += key + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

Result<Translation> TranslatorImpl::parseAnswer(const QString &source, int status, const QByteArray &body)
{
    if (status != 200)
        return failed(QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": ")
                      + QString::fromUtf8(body));
    const QString parseError = QStringLiteral("Error: Can't parse json data");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return failed(parseError);
    // at(0) of an empty array is undefined, not an array, so the body "[]" ends as a parse
    // failure.
    const QJsonValue first = document.array().at(0);
    if (!first.isArray())
        return failed(parseError);
    QString translation;
    // The body [[["Good ","x"],["day","y"]]] gives "Good day". An empty first list gives an empty
    // translation that still counts as success, while one entry that is no array discards the
    // pieces gathered so far.
    for (const QJsonValue &entry : first.toArray()) {
        if (!entry.isArray())
            return failed(parseError);
        translation += textOf(entry.toArray().at(0));
    }
    return Result<Translation>::succeeded(Translation{source, translation});
}

QFuture<Result<Translation>> TranslatorImpl::translate(const QString &text, const QString &from, const QString &to)
{
    // A QPromise can only be moved, but finish is copied into the reply's handler, so both share
    // one promise.
    auto promise = std::make_shared<QPromise<Result<Translation>>>();
    QFuture<Result<Translation>> future = promise->future();
    promise->start();
    auto finish = [promise](Result<Translation> result) {
        promise->addResult(std::move(result));
        promise->finish();
    };
    if (!_token) {
        finish(failed(QStringLiteral("Error: the translation key is not set")));
        return future;
    }

    QUrl url(_host + QStringLiteral("/translate_a/single"));
    // The query is already percent-encoded ASCII, so fromLatin1 loses nothing and StrictMode keeps
    // QUrl from repairing it.
    url.setQuery(QString::fromLatin1(buildQuery(text, from, to, _token->generate(text))), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = _network->get(request);
    // If this object goes first, the handler and its promise go too, and the future ends cancelled
    // without a result.
    connect(reply, &QNetworkReply::finished, this, [reply, text, finish] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QByteArray body = reply->readAll();
        // The status decides, not reply->error(): Qt reports a 404 as an error too, yet its body
        // belongs in the message parseAnswer() builds.
        if (!status.isValid()) {
            // No answer at all: the time-out, a refused connection, a TLS failure.
            // Qt's own error texts quote the address, and with it the token.
            const QString reason = reply->error() == QNetworkReply::OperationCanceledError
                                       ? QStringLiteral("the request timed out")
                                       : QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>()
                                                                 .valueToKey(reply->error()));
            finish(failed(QStringLiteral("Error: ") + reason));
            return;
        }
        finish(parseAnswer(text, status.toInt(), body));
    });
    return future;
}
