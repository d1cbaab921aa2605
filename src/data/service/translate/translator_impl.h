#pragma once

#include "data/service/translate/translate_token_generator.h"
#include "data/service/translate/translator.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <optional>

class QNetworkAccessManager;

// The translation client over HTTP(S): GET "/translate_a/single" on the
// configured host. The request URL carries the token, so it is never logged.
class TranslatorImpl : public QObject, public Translator
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 15000;

    // host: "https://name[:port]" (a trailing slash is allowed); tokenKey: "a.b".
    TranslatorImpl(QString host, const QString &tokenKey, int timeoutMs = kDefaultTimeoutMs,
                   QObject *parent = nullptr);

    QFuture<Result<Translation>> translate(const QString &text, const QString &from, const QString &to) override;

    // The encoded query of a request, keys in the service's order; every
    // character of the text outside the unreserved set is percent-encoded.
    static QByteArray buildQuery(const QString &text, const QString &from, const QString &to,
                                 const QString &token);
    // The translation of an answer: the first elements of the entries of the
    // first list, concatenated; failures carry the service's texts.
    static Result<Translation> parseAnswer(const QString &source, int status, const QByteArray &body);

private:
    QString _host;
    std::optional<TranslateTokenGenerator> _token;
    int _timeoutMs;
    QNetworkAccessManager *_network;
};
