#include "subtitle_parser.h"

#include <QDebug>
#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>
#include <QUrl>
#include <QtConcurrent>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The cue pattern, matched by hand in one pass (a regular expression took
// about ten times longer on long files):
//   (?<order>\d+)\r?\n(?<start>[\d:,]+)\s+-->\s+(?<end>[\d:,]+)
//   (?:\r?\n(?<text>(?!\r?\n)[\s\S]*?))?(?=(\r?\n){2})
// searched left to right without overlap over the content followed by a blank
// line, so that the last cue is closed even when the file does not end with
// one. The text starts after the time line's own line end, so a cue with empty
// text ends at once instead of running on into the next cue.
struct CueMatch
{
    QStringView order, start, end, text;
    qsizetype matchEnd = 0;
};

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isTimeChar(char16_t c) { return isDigit(c) || c == u':' || c == u','; }
inline bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The content with its closing blank line. The blank line is not appended to a
// copy of the text: a long file would be copied whole for two characters.
class Content
{
public:
    explicit Content(QStringView text) : _text(text), _size(text.size() + 2) {}

    qsizetype size() const { return _size; }
    qsizetype textSize() const { return _text.size(); }
    // i < size()
    char16_t at(qsizetype i) const { return i < _text.size() ? _text[i].unicode() : u'\n'; }
    // Every group lies in the text itself: digits, times and cue texts end
    // before the closing blank line.
    QStringView slice(qsizetype from, qsizetype to) const { return _text.sliced(from, to - from); }
    // The next line feed of the text at or after i, or -1.
    qsizetype nextLineFeed(qsizetype i) const { return i < _text.size() ? _text.indexOf(u'\n', i) : -1; }

    // Length of a line end (\r?\n) at i, or 0.
    qsizetype lineEndAt(qsizetype i) const
    {
        if (i < _size && at(i) == u'\n')
            return 1;
        if (i + 1 < _size && at(i) == u'\r' && at(i + 1) == u'\n')
            return 2;
        return 0;
    }

    bool blankLineAt(qsizetype i) const
    {
        const qsizetype a = lineEndAt(i);
        return a && lineEndAt(i + a);
    }

    // The first blank line at or after i. Every blank line has a line feed at
    // its start or one after it, so only the places around line feeds are
    // tried, found by the fast search of the text.
    qsizetype nextBlankLine(qsizetype i) const
    {
        for (qsizetype lf = nextLineFeed(i); lf >= 0; lf = nextLineFeed(lf + 1)) {
            if (lf > i && at(lf - 1) == u'\r' && blankLineAt(lf - 1))
                return lf - 1;
            if (blankLineAt(lf))
                return lf;
        }
        // The closing blank line, after a last "\r" of the text if there is one.
        const qsizetype last = _text.size() - 1;
        return last >= i && _text[last] == u'\r' ? last : _text.size();
    }

private:
    QStringView _text;
    qsizetype _size;
};

bool matchCueAt(const Content &s, qsizetype i, CueMatch &m)
{
    const qsizetype n = s.size();
    qsizetype p = i;
    while (p < n && isDigit(s.at(p)))
        ++p;
    if (p == i)
        return false;
    m.order = s.slice(i, p);
    qsizetype le = s.lineEndAt(p);
    if (!le)
        return false;
    p += le;
    const qsizetype startAt = p;
    while (p < n && isTimeChar(s.at(p)))
        ++p;
    if (p == startAt)
        return false;
    m.start = s.slice(startAt, p);
    const qsizetype ws1 = p;
    while (p < n && isSpace(s.at(p)))
        ++p;
    if (p == ws1 || p + 3 > n || s.at(p) != u'-' || s.at(p + 1) != u'-' || s.at(p + 2) != u'>')
        return false;
    p += 3;
    const qsizetype ws2 = p;
    while (p < n && isSpace(s.at(p)))
        ++p;
    if (p == ws2)
        return false;
    const qsizetype endAt = p;
    while (p < n && isTimeChar(s.at(p)))
        ++p;
    if (p == endAt)
        return false;
    m.end = s.slice(endAt, p);
    le = s.lineEndAt(p);
    if (le && !s.lineEndAt(p + le)) {
        // A text that does not start with a line end starts inside the text
        // itself, and the closing blank line ends it at the latest.
        const qsizetype textAt = p + le;
        const qsizetype k = s.nextBlankLine(textAt);
        m.text = s.slice(textAt, k);
        m.matchEnd = k;
        return true;
    }
    if (s.blankLineAt(p)) {
        m.text = QStringView();
        m.matchEnd = p;
        return true;
    }
    return false;
}

// The text with every match of <[^>]+> removed, in one copy. A '<' starts a tag
// when a character other than '>' follows it and a '>' comes later; the tag
// ends at that first '>'.
QString withoutTags(QStringView text)
{
    qsizetype lt = text.indexOf(u'<');
    if (lt < 0)
        return text.toString();
    QString out(text.size(), Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype copied = 0;
    while (lt >= 0) {
        if (lt + 1 < text.size() && text[lt + 1] != u'>') {
            const qsizetype gt = text.indexOf(u'>', lt + 2);
            if (gt < 0)
                break; // no later '<' is closed either
            std::copy(text.begin() + copied, text.begin() + lt, o);
            o += lt - copied;
            copied = gt + 1;
            lt = text.indexOf(u'<', copied);
        } else {
            lt = text.indexOf(u'<', lt + 1);
        }
    }
    std::copy(text.begin() + copied, text.end(), o);
    o += text.size() - copied;
    out.truncate(o - out.constData());
    return out;
}

// The number of "-->" in the text: at least the number of cues. The fast
// single-character search beats a search for the whole arrow.
qsizetype arrowCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = text.indexOf(u'>'); i >= 0; i = text.indexOf(u'>', i + 1))
        count += i >= 2 && text[i - 1] == u'-' && text[i - 2] == u'-';
    return count;
}

// The cue number; absent when it does not fit an int.
std::optional<int> cueNumber(QStringView digits)
{
    qint64 v = 0;
    for (QChar c : digits) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(v);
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

// 0x80 to 0x9F of Windows-1252; from 0xA0 on it is Latin-1. Its five unused
// bytes keep their C1 code points.
constexpr char16_t kWindows1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Persian (or Arabic) in Windows-1256: its high bytes are Arabic letters in
// words of their own. Accented Latin capitals read in that code page turn into
// Arabic letters too, but between Latin ones ("ةVةNEMENTS"), and most letters
// of Greek, Cyrillic or Hebrew fall on the page's few Latin letters. The
// detector is no help here: it takes a line or two of Persian for Greek.
bool looksPersianIn1256(QByteArrayView bytes)
{
    qsizetype letters = 0, persian = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = static_cast<uchar>(bytes[i]);
        if (c < 0x80)
            continue;
        const QChar ch(kWindows1256High[c - 0x80]);
        // Marks, punctuation and the joiners tell nothing.
        if (!ch.isLetter())
            continue;
        ++letters;
        const bool arabic = ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF;
        const bool besideLatin = (i > 0 && isAsciiLetter(bytes[i - 1])) || (i + 1 < n && isAsciiLetter(bytes[i + 1]));
        persian += arabic && !besideLatin;
    }
    return persian >= 2 && persian * 10 >= letters * 9;
}

// Bytes of a single-byte code page, each mapped to its character.
template<class Map>
QString singleByteText(QByteArrayView bytes, Map map)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(map(static_cast<uchar>(bytes[i])));
    return text;
}

// The code page the detector names, upper case; "" when it cannot tell.
QByteArray detectedCodePage(QByteArrayView bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return {};
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.data(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = QByteArray(uchardet_get_charset(detector)).toUpper();
    }
    uchardet_delete(detector);
    return name;
}

// BOM-less UTF-16 LE text that is mostly ASCII has a NUL in most odd bytes
// and almost none in the even ones.
bool looksLikeUtf16Le(QByteArrayView bytes)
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

enum class Encoding { Utf8Bom, Utf32Le, Utf32Be, Utf16Le, Utf16Be, Utf16LeUnmarked, Unmarked };

Encoding encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8Bom;
    // UTF-32's little-endian mark begins with UTF-16's.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return Encoding::Utf32Le;
    if (bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return Encoding::Utf32Be;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16Be;
    if (looksLikeUtf16Le(bytes))
        return Encoding::Utf16LeUnmarked;
    return Encoding::Unmarked;
}

int parseIntPart(const QString &part, const QString &whole)
{
    bool ok = false;
    const int v = part.toInt(&ok);
    if (!ok)
        throw SubtitleParseError(("invalid time text: " + whole).toStdString());
    return v;
}

// Digits, colons and commas (the cue pattern's times): parsed without
// allocating. Absent for anything else, which the general reading decides.
std::optional<qint64> fastDuration(QStringView t)
{
    // Hours and minutes: the last two of the fields before the last colon.
    const qsizetype lastColon = t.lastIndexOf(u':');
    const QStringView head = lastColon >= 0 ? t.first(lastColon) : QStringView();
    const QStringView secs = lastColon >= 0 ? t.sliced(lastColon + 1) : t;
    qint64 fields[2] = {0, 0}; // minutes, hours
    if (lastColon >= 0) {
        qsizetype from = 0;
        for (qsizetype i = 0; i <= head.size(); ++i) {
            if (i < head.size() && head[i] != u':')
                continue;
            if (i == from)
                return std::nullopt;
            qint64 v = 0;
            for (qsizetype k = from; k < i; ++k) {
                if (!isDigit(head[k].unicode()) || v > 100000000)
                    return std::nullopt;
                v = v * 10 + (head[k].unicode() - u'0');
            }
            fields[1] = fields[0];
            fields[0] = v;
            from = i + 1;
        }
    }
    // Seconds: digits, at most one comma, at most six decimals.
    qint64 whole = 0, frac = 0;
    int decimals = 0;
    bool comma = false, any = false;
    for (QChar q : secs) {
        const char16_t c = q.unicode();
        if (c == u',') {
            if (comma)
                return std::nullopt;
            comma = true;
        } else if (isDigit(c)) {
            any = true;
            if (comma) {
                if (++decimals > 6)
                    return std::nullopt;
                frac = frac * 10 + (c - u'0');
            } else {
                if (whole > 1000000000)
                    return std::nullopt;
                whole = whole * 10 + (c - u'0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    for (int d = decimals; d < 6; ++d)
        frac *= 10;
    return fields[1] * 3600000000LL + fields[0] * 60000000LL + whole * 1000000LL + frac;
}

qint64 durationOf(QStringView text)
{
    if (const auto fast = fastDuration(text))
        return *fast;
    return SubtitleParser::parseDuration(text.toString());
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SubtitleParseError(("cannot read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

} // namespace

qint64 SubtitleParser::parseDuration(const QString &text)
{
    if (const auto fast = fastDuration(text))
        return *fast;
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

VeskSubtitle SubtitleParser::parseContent(QStringView text)
{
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

    const Content content(text);
    QList<VeskSentence> sentences;
    // Every cue has one arrow and at least 11 characters ("1\n0 --> 0\n\n"):
    // a list of that size grows no more, and text full of arrows reserves no
    // more than its share.
    sentences.reserve(std::min(arrowCount(text), text.size() / 11 + 1));
    int matches = 0;
    qsizetype i = 0;
    CueMatch m;
    while (i < content.textSize()) {
        if (!isDigit(content.at(i)) || !matchCueAt(content, i, m)) {
            ++i;
            continue;
        }
        i = m.matchEnd;
        ++matches;
        const std::optional<int> order = cueNumber(m.order);
        QString cueText = withoutTags(m.text);
        if (!order) {
            qDebug().noquote().nospace() << "SubttileParser - parse - continue " << m.order << " - "
                                         << m.start << " : " << m.end << "  =  " << cueText;
            continue;
        }
        sentences.emplaceBack(*order, static_cast<int>(durationOf(m.start) / 1000),
                              static_cast<int>(durationOf(m.end) / 1000), std::move(cueText), QString());
    }
    qDebug().noquote() << "SubttileParser - parse - matches length" << matches;
    subtitle.sentences = std::move(sentences);
    return subtitle;
}

VeskSubtitle SubtitleParser::parseData(const QByteArray &bytes, SubtitleRole role)
{
    // UTF-16 in the machine's own byte order is read where it lies; everything
    // else is decoded once.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        const Encoding encoding = encodingOf(bytes);
        const qsizetype skip = encoding == Encoding::Utf16Le ? 2 : 0;
        if ((encoding == Encoding::Utf16Le || encoding == Encoding::Utf16LeUnmarked)
            && reinterpret_cast<quintptr>(bytes.constData()) % alignof(char16_t) == 0) {
            const auto *units = reinterpret_cast<const char16_t *>(bytes.constData() + skip);
            return parseContent(QStringView(units, (bytes.size() - skip) / 2));
        }
    }
    return parseContent(*parseBytes(bytes, role));
}

std::optional<QString> SubtitleParser::readFileContent(const QString &path, SubtitleRole role)
{
    return parseBytes(readWholeFile(path), role);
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

std::optional<QString> SubtitleParser::parseBytes(QByteArrayView bytes, SubtitleRole role)
{
    switch (encodingOf(bytes)) {
    case Encoding::Utf8Bom:
        return QString::fromUtf8(bytes.sliced(3));
    case Encoding::Utf32Le:
        return QStringDecoder(QStringDecoder::Utf32LE, QStringDecoder::Flag::Stateless).decode(bytes.sliced(4));
    case Encoding::Utf32Be:
        return QStringDecoder(QStringDecoder::Utf32BE, QStringDecoder::Flag::Stateless).decode(bytes.sliced(4));
    case Encoding::Utf16Le:
        return readFileAsUtf16(bytes.sliced(2), false);
    case Encoding::Utf16Be:
        return readFileAsUtf16(bytes.sliced(2), true);
    case Encoding::Utf16LeUnmarked:
        return readFileAsUtf16(bytes, false);
    case Encoding::Unmarked:
        break;
    }
    if (auto utf8 = readFileAsUtf8(bytes))
        return utf8;
    const QByteArray codePage = legacyCodePage(bytes, role);
    qDebug().noquote() << "SubttileParser - parseBytes - read as" << codePage;
    if (codePage == "windows-1256")
        return readFileAsWindows1256(bytes);
    if (codePage == "windows-1252")
        return readFileAsWindows1252(bytes);
    QStringDecoder decoder(codePage.constData(), QStringDecoder::Flag::Stateless);
    if (decoder.isValid())
        return decoder.decode(bytes);
    return role == SubtitleRole::English ? readFileAsWindows1252(bytes) : readFileAsWindows1256(bytes);
}

QByteArray SubtitleParser::legacyCodePage(QByteArrayView bytes, SubtitleRole role)
{
    if (looksPersianIn1256(bytes))
        return "windows-1256";
    const QByteArray found = detectedCodePage(bytes);
    if (found == "WINDOWS-1256" || found == "ISO-8859-6")
        return "windows-1256";
    // The detector names the ISO page for text that uses none of the Windows
    // page's additions; the Windows page reads it alike, and those additions too.
    if (found == "ISO-8859-1" || found == "WINDOWS-1252")
        return "windows-1252";
    if (found == "ISO-8859-9")
        return "windows-1254";
    if (!found.isEmpty() && QStringDecoder(found.constData()).isValid())
        return found;
    return role == SubtitleRole::English ? "windows-1252" : "windows-1256";
}

std::optional<QString> SubtitleParser::readFileAsUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        qDebug() << "SubttileParser - readFileAsUtf8 - not valid UTF-8";
        return std::nullopt;
    }
    return text;
}

QString SubtitleParser::readFileAsUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<char16_t>(bytes.data(), units, text.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    return text;
}

QString SubtitleParser::readFileAsWindows1252(QByteArrayView bytes)
{
    return singleByteText(bytes, [](uchar c) { return c >= 0x80 && c < 0xA0 ? kWindows1252C1[c - 0x80] : char16_t(c); });
}

QString SubtitleParser::readFileAsWindows1256(QByteArrayView bytes)
{
    return singleByteText(bytes, [](uchar c) { return c < 0x80 ? char16_t(c) : kWindows1256High[c - 0x80]; });
}

QFuture<std::optional<VeskSubtitle>> SubtitleParser::parse(const QString &pathOrUri, bool fromUri, SubtitleRole role)
{
    return QtConcurrent::run([pathOrUri, fromUri, role]() -> std::optional<VeskSubtitle> {
        QByteArray bytes;
        if (fromUri) {
            auto content = getContentFromUri(pathOrUri);
            if (!content)
                return std::nullopt;
            bytes = std::move(*content);
        } else {
            bytes = readWholeFile(pathOrUri);
        }
        VeskSubtitle subtitle = parseData(bytes, role);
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
