/*
 * Turns a link of the application's scheme into a link record in two steps: getTokenFromLink cuts
 * out the code, and getVeskLinkFromEncodedUrl takes it from Base32 through JSON to the record.
 * Input that does not fit gives none instead of an exception. The two checks at the end judge a
 * video address and an image path, and explain a refusal through `reason`.
 */
#include "core/navigation/deep_link.h"

#include "core/util/json/json_error.h"
#include "core/util/json/json_value.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <exception>

std::optional<QString> getTokenFromLink(const QString &link)
{
    static const QRegularExpression pattern(QStringLiteral(R"(vesklink:\/\/code\/?\?(?<code>[^\/\s]*)\/?)"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(link);
    qDebug().noquote() << "getTokenFromLink - parse - find match" << (match.hasMatch() ? "true" : "false");
    if (!match.hasMatch())
        return std::nullopt;
    const QString code = match.captured(QStringLiteral("code"));
    qDebug().noquote() << "getTokenFromLink code :" << code;
    return code;
}

std::optional<VeskLinkModel> getVeskLinkFromEncodedUrl(const QString &code)
{
    try {
        // decodeBase32 takes upper-case letters only, so the case is settled here.
        const auto bytes = DeepLink::decodeBase32(code.toUpper());
        if (!bytes)
            throw JsonDecodeError(QStringLiteral("the code is not Base32: ") + code);
        // One character per byte, as the page wrote it.
        const QString jsonText = QString::fromLatin1(*bytes);
        qDebug().noquote() << "jsonText" << jsonText;
        const JsonValue json = JsonValue::parse(jsonText);
        if (!json.isObject())
            throw JsonDecodeError(QStringLiteral("the link is not a JSON object"));
        return VeskLinkModel::fromJson(json);
    } catch (const std::exception &e) {
        qDebug().noquote() << e.what();
    } catch (...) {
        qDebug().noquote() << "the link does not decode";
    }
    return std::nullopt;
}

namespace DeepLink {

std::optional<QByteArray> decodeBase32(const QString &text)
{
    QString body = text;
    while (body.endsWith(QLatin1Char('=')))
        body.chop(1);
    // Lengths a Base32 encoding can end with, once its padding is gone.
    switch (body.size() % 8) {
    // A character carries 5 bits. One gives no full byte; three give 15 bits, one byte, which two
    // characters already hold; six give 30 bits, three bytes, which five already hold.
    case 1:
    case 3:
    case 6:
        return std::nullopt;
    default:
        break;
    }
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : body) {
        int value;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            value = c.unicode() - 'A';
        else if (c >= QLatin1Char('2') && c <= QLatin1Char('7'))
            value = c.unicode() - '2' + 26;
        else
            return std::nullopt;
        // Old bits may run off the top of the buffer: at most 7 are waiting when 5 more arrive, so
        // only the low 12 matter. For "MF", 12 and 5 make 389 in 10 bits; shifting out the 2 spare
        // bits leaves 97, the letter "a".
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    return out;
}

bool isPlayableLinkVideo(const QString &video, QString *reason)
{
    const QUrl url(video, QUrl::TolerantMode);
    QString why;
    if (video.trimmed() != video || !url.isValid())
        why = QStringLiteral("not a valid address");
    else if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        why = url.scheme().isEmpty() ? QStringLiteral("not an absolute address")
                                     : QStringLiteral("scheme \"%1\" is not https").arg(url.scheme());
    else if (url.host().isEmpty())
        why = QStringLiteral("no host");
    // Written on success too, so an accepted value clears the caller's old text.
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool isImageHostPath(const QString &image, QString *reason)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // Both forms are tested because encoding can hide a scheme: "https%3A//host/a.png" shows its
    // colon only once decoded.
    const QString decoded = QUrl::fromPercentEncoding(image.toUtf8());
    QString why;
    if (scheme.match(image).hasMatch() || scheme.match(decoded).hasMatch())
        why = QStringLiteral("an address, not a path on the image host");
    else if (decoded.startsWith(QLatin1String("//")) || decoded.contains(QLatin1Char('\\')))
        why = QStringLiteral("not a path on the image host");
    else if (decoded.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/')).contains(QLatin1String("..")))
        why = QStringLiteral("climbs out of the image host");
    if (reason)
        *reason = why;
    return why.isEmpty();
}

} // namespace DeepLink
