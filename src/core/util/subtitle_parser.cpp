#include "subtitle_parser.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QtConcurrent>

#include <cmath>
#include <limits>

namespace {

// The text group starts after the time line's own line end, so a cue with
// empty text ends at once instead of running on into the next cue.
const QRegularExpression &cuePattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?<order>\\d+)(\\r)?\\n(?<start>[\\d:,]+)\\s+-{2}\\>\\s+(?<end>[\\d:,]+)"
                       "(?:(\\r)?\\n(?<text>(?!(\\r)?\\n)[\\s\\S]*?))?(?=((\\r)?\\n){2})"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &tagPattern()
{
    static const QRegularExpression re(QStringLiteral("<[^>]+>"));
    return re;
}

constexpr char16_t kWindows1256High[128] = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0679, 0x2039,
    0x0152, 0x0686, 0x0698, 0x0688, 0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA, 0x00A0, 0x060C, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x061B, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x061F, 0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633,
    0x0634, 0x0635, 0x0636, 0x00D7, 0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x0649, 0x064A, 0x00EE, 0x00EF, 0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2};

// BOM-less UTF-16 LE text that is mostly ASCII has a NUL in most odd bytes
// and almost none in the even ones.
bool looksLikeUtf16Le(const QByteArray &bytes)
{
    const qsizetype n = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 4096);
    if (n < 4)
        return false;
    qsizetype oddNul = 0, evenNul = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        evenNul += bytes[i] == 0;
        oddNul += bytes[i + 1] == 0;
    }
    const qsizetype pairs = n / 2;
    return oddNul * 10 >= pairs * 4 && evenNul * 10 < pairs;
}

int parseIntPart(const QString &part, const QString &whole)
{
    bool ok = false;
    const int v = part.toInt(&ok);
    if (!ok)
        throw SubtitleParseError(("invalid time text: " + whole).toStdString());
    return v;
}

} // namespace

qint64 SubtitleParser::parseDuration(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = t.split(QLatin1Char(':'));
    const qsizetype n = parts.size();
    const qint64 hours = n >= 3 ? parseIntPart(parts[n - 3], text) : 0;
    const qint64 minutes = n >= 2 ? parseIntPart(parts[n - 2], text) : 0;
    bool ok = false;
    const QString &last = parts[n - 1];
    const double seconds = last.toDouble(&ok);
    if (!ok || last.count(QLatin1Char('.')) > 1 || !std::isfinite(seconds))
        throw SubtitleParseError(("invalid time text: " + text).toStdString());
    const qint64 micros = std::llround(seconds * 1000000.0);
    return hours * 3600000000LL + minutes * 60000000LL + micros;
}

VeskSubtitle SubtitleParser::parseContent(QString content)
{
    content.append(QStringLiteral("\n\n"));
    VeskSubtitle subtitle;
    subtitle.id = 0;
    subtitle.d = QString();
    subtitle.c = QStringLiteral("file");
    subtitle.language = LanguageType::fa;
    subtitle.season = 0;
    subtitle.episode = 0;
    subtitle.vo = 0;
    subtitle.tc = 0;
    subtitle.hv = false;
    subtitle.ip = false;
    subtitle.mu.reset();

    auto it = cuePattern().globalMatch(content);
    QList<VeskSentence> sentences;
    int matches = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++matches;
        bool ok = false;
        const qlonglong order = m.capturedView(u"order").toLongLong(&ok);
        const bool fits = ok && order <= std::numeric_limits<int>::max();
        const QString start = m.captured(u"start");
        const QString end = m.captured(u"end");
        QString text = m.captured(u"text");
        text.remove(tagPattern());
        if (!fits || start.isEmpty() || end.isEmpty()) {
            qDebug().noquote().nospace() << "SubttileParser - parse - continue " << m.captured(u"order")
                                         << " - " << start << " : " << end << "  =  " << text;
            continue;
        }
        sentences.append(VeskSentence(static_cast<int>(order),
                                      static_cast<int>(parseDuration(start) / 1000),
                                      static_cast<int>(parseDuration(end) / 1000), text, QString()));
    }
    qDebug().noquote() << "SubttileParser - parse - matches length" << matches;
    subtitle.sentences = std::move(sentences);
    return subtitle;
}

std::optional<QString> SubtitleParser::readFileContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SubtitleParseError(("cannot read " + path + ": " + file.errorString()).toStdString());
    return parseBytes(file.readAll());
}

std::optional<QByteArray> SubtitleParser::getContentFromUri(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    // "file:///" put before an absolute path gives one slash too many.
    while (path.startsWith(QLatin1String("//")) && !QFile::exists(path))
        path.remove(0, 1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> SubtitleParser::parseBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return readFileAsUtf16(bytes.mid(2), false);
    if (bytes.startsWith("\xFE\xFF"))
        return readFileAsUtf16(bytes.mid(2), true);
    if (looksLikeUtf16Le(bytes))
        return readFileAsUtf16(bytes, false);
    if (auto utf8 = readFileAsUtf8(bytes))
        return utf8;
    return readFileAsWindows1256(bytes);
}

std::optional<QString> SubtitleParser::readFileAsUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        qDebug() << "SubttileParser - readFileAsUtf8 - not valid UTF-8";
        return std::nullopt;
    }
    return text;
}

QString SubtitleParser::readFileAsUtf16(const QByteArray &bytes, bool bigEndian)
{
    QString text;
    const qsizetype units = bytes.size() / 2;
    text.resize(units);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    QChar *out = text.data();
    for (qsizetype i = 0; i < units; ++i) {
        const uchar a = p[2 * i], b = p[2 * i + 1];
        out[i] = QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    return text;
}

QString SubtitleParser::readFileAsWindows1256(const QByteArray &bytes)
{
    QString text;
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = static_cast<uchar>(bytes[i]);
        out[i] = c < 0x80 ? QChar(c) : QChar(kWindows1256High[c - 0x80]);
    }
    return text;
}

QFuture<std::optional<VeskSubtitle>> SubtitleParser::parse(const QString &pathOrUri, bool fromUri)
{
    return QtConcurrent::run([pathOrUri, fromUri]() -> std::optional<VeskSubtitle> {
        std::optional<QString> content;
        if (fromUri) {
            const auto bytes = getContentFromUri(pathOrUri);
            if (bytes)
                content = parseBytes(*bytes);
        } else {
            content = readFileContent(pathOrUri);
        }
        if (!content)
            return std::nullopt;
        VeskSubtitle subtitle = parseContent(*content);
        if (subtitle.sentences.isEmpty())
            throw SubtitleParseError(("no subtitle cue in " + pathOrUri).toStdString());
        return subtitle;
    });
}

std::optional<VeskSentence> sentenceAt(const QList<VeskSentence> &sentences, int positionMs)
{
    for (const VeskSentence &s : sentences)
        if (s.startMs <= positionMs && positionMs < s.endMs)
            return s;
    return std::nullopt;
}
