/*
 * Tests SRT subtitles from bytes to cues, the lookup of the cue at a given time, and file types
 * told from names. The content tests hand text to parseContent. The encoding tests build bytes by
 * hand or with Qt's encoders and compare the decoded cue text. The file tests go through parse,
 * whose future carries a subtitle, an empty result or a SubtitleParseError.
 */
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "core/util/file_type_checker.h"
#include "core/util/subtitle_parser.h"

namespace {

// Holds the fields of a parsed sentence that the table compares. It is filled by position, and
// swapped ints would still compile, so keep the same order here, in the cases and in cuesOf.
struct Cue
{
    int position;
    int startMs;
    int endMs;
    QString text;
};

std::vector<Cue> cuesOf(const VeskSubtitle &s)
{
    std::vector<Cue> out;
    for (const VeskSentence &v : s.sentences)
        out.push_back({v.position, v.startMs, v.endMs, v.text});
    return out;
}

// Writes each code unit as two bytes, so U+0633 becomes 33 06 in little endian and 06 33 in big
// endian. A character beyond U+FFFF arrives as two surrogate units and is written as both.
QByteArray utf16(const QString &text, bool bigEndian, bool bom)
{
    QByteArray out;
    if (bom)
        out += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

QByteArray windows1256(const QString &text)
{
    // Only the letters the Persian fixture uses.
    static const QHash<char16_t, uchar> table{{0x0633, 0xD3}, {0x0644, 0xE1}, {0x0627, 0xC7},
                                              {0x0645, 0xE3}, {0x067E, 0x81}, {0x064A, 0xED}};
    QByteArray out;
    // ASCII passes unchanged, letters in the table become one byte, and the rest turn into
    // question marks. A new letter in the fixture therefore needs a table entry, or the comparison
    // of the decoded text fails.
    for (QChar c : text)
        out += c.unicode() < 0x80 ? char(c.unicode()) : char(table.value(c.unicode(), '?'));
    return out;
}

// ParsesCueTable checks the exact times and texts, and the file test counts the two cues, so a
// change here must suit both.
const QString kTwoCues = QStringLiteral(
    "1\n00:00:01,000 --> 00:00:02,500\nHello <i>there</i> <b>friend</b>\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}Second\nline\n");

} // namespace

// A block that does not fit the cue form is passed over without an error: times with a point,
// stray text after a blank line, or a number above 2147483647, the largest int. Positions are the
// numbers written in the file, so when cue 1 is skipped, cue 2 is still numbered 2.
TEST(SubtitleParser, ParsesCueTable)
{
    const QString persian = QStringLiteral("\u0633\u0644\u0627\u0645");
    // A tag runs from a < to the next >, over line breaks too, and needs something in between:
    // "x<<i>y" gives "xy", while "<>" and the unclosed "<c" stay.
    struct Case
    {
        const char *name;
        QString content;
        // Times are compared in milliseconds: "1:2,5" is one minute and 2.5 seconds, so 62500, and
        // "5,25" is 5250. That cue ends before it starts and is still kept as written.
        std::vector<Cue> cues;
    } cases[] = {
        {"LF, last cue without blank line, tags removed, braces kept", kTwoCues,
         {{1, 1000, 2500, "Hello there friend"}, {2, 3000, 4000, "{\\an8}Second\nline"}}},
        {"CRLF keeps the inner CRLF",
         QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\nB\r\n\r\n2\r\n00:00:02,000 --> "
                        "00:00:03,000\r\nC\r\n"),
         {{1, 1000, 2000, "A\r\nB"}, {2, 2000, 3000, "C"}}},
        {"an empty cue does not swallow the next one",
         QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nNext\n\n"),
         {{1, 1000, 2000, ""}, {2, 3000, 4000, "Next"}}},
        {"times with a point are not cues",
         QStringLiteral("1\n00:00:01.500 --> 00:00:02.000\nDot\n\n2\n00:00:03,000 --> 00:00:04,000\nOk\n"),
         {{2, 3000, 4000, "Ok"}}},
        {"a blank line inside a cue ends it",
         QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nFirst\n\nlost\n\n2\n00:00:03,000 --> "
                        "00:00:04,000\nSecond\n"),
         {{1, 1000, 2000, "First"}, {2, 3000, 4000, "Second"}}},
        {"short time forms", QStringLiteral("7\n1:2,5 --> 5,25\nShort\n"), {{7, 62500, 5250, "Short"}}},
        {"Persian text", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + persian + "\n",
         {{1, 1000, 2000, persian}}},
        {"tags: empty and unclosed stay, nested and multi-line go",
         QStringLiteral("3\n00:00:01,000 --> 00:00:02,000\na <> b x<<i>y <font\ncolor=red>z</font> <c\n"),
         {{3, 1000, 2000, "a <> b xy z <c"}}},
        {"last cue ends with a carriage return",
         QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nEnd\r"), {{1, 1000, 2000, "End"}}},
        {"last cue without text or line end", QStringLiteral("1\n00:00:01,000 --> 00:00:02,000"),
         {{1, 1000, 2000, ""}}},
        {"a cue number beyond int is skipped",
         QStringLiteral("2147483648\n00:00:01,000 --> 00:00:02,000\nBig\n\n2147483647\n00:00:03,000 --> "
                        "00:00:04,000\nMax\n"),
         {{2147483647, 3000, 4000, "Max"}}},
        {"no cue at all", QStringLiteral("just some text\n"), {}},
        {"empty", QString(), {}},
    };
    for (const Case &c : cases) {
        const VeskSubtitle s = SubtitleParser::parseContent(c.content);
        const auto got = cuesOf(s);
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), c.cues.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].position, c.cues[i].position) << c.name;
            EXPECT_EQ(got[i].startMs, c.cues[i].startMs) << c.name;
            EXPECT_EQ(got[i].endMs, c.cues[i].endMs) << c.name;
            EXPECT_EQ(got[i].text, c.cues[i].text) << c.name << ": " << got[i].text.toStdString();
        }
        EXPECT_EQ(s.c, QStringLiteral("file"));
        // The same for the English and the Persian cases, so this value tells nothing about the
        // content.
        EXPECT_EQ(s.language, LanguageType::fa);
        EXPECT_EQ(s.vo, 0);
        for (const VeskSentence &v : s.sentences) {
            EXPECT_TRUE(v.nativeText.isEmpty());
            EXPECT_TRUE(v.wordTips.isEmpty());
        }
    }
}

TEST(SubtitleParser, DurationsAndBadTimeTexts)
{
    // The result is in microseconds, so 62.5 seconds are 62500000. Digits after the comma are a
    // decimal fraction: ",5" is half a second, not 5 ms.
    EXPECT_EQ(SubtitleParser::parseDuration(QStringLiteral("00:01:02,500")), 62500000);
    EXPECT_EQ(SubtitleParser::parseDuration(QStringLiteral("1:2,5")), 62500000);
    EXPECT_EQ(SubtitleParser::parseDuration(QStringLiteral("5,25")), 5250000);
    // Ten hours and one millisecond no longer fit in 32 bits, so the duration needs a 64-bit type.
    EXPECT_EQ(SubtitleParser::parseDuration(QStringLiteral("10:00:00,001")), 36000001000);
    // Two commas, an empty part before or between colons, and an empty text are refused rather
    // than read as zero.
    for (const char *bad : {"1,2,3", ":1:2,0", "1::2", ""})
        EXPECT_THROW(SubtitleParser::parseDuration(QString::fromLatin1(bad)), SubtitleParseError) << bad;
    // A malformed time made of digits and commas stops the whole parse, unlike a time with a
    // point, whose cue is just skipped.
    EXPECT_THROW(SubtitleParser::parseContent(QStringLiteral("1\n1,2,3 --> 00:00:02,000\nX\n")),
                 SubtitleParseError);
}

TEST(SubtitleParser, DecodesEveryEncodingTheLearnerMeets)
{
    // In Windows-1256 this text starts with D3 E1. D3 opens a two-byte UTF-8 sequence that E1
    // cannot continue, so strict UTF-8 fails on these bytes and a code page has to be used.
    const QString persian = QStringLiteral("\u0633\u0644\u0627\u0645 \u067E\u064A");
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + persian + "\n";
    // UTF-16 LE without a mark is the delicate case: both texts give only bytes below 0x80, such
    // as 33 06 or 48 00, which are valid UTF-8 as well. It has to be recognised before UTF-8 is
    // accepted, or the text would come out full of control characters.
    const QString ascii = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString firstText;
    } cases[] = {
        {"UTF-8", text.toUtf8(), persian},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), persian},
        {"UTF-16 LE with BOM", utf16(text, false, true), persian},
        {"UTF-16 LE without BOM", utf16(text, false, false), persian},
        {"UTF-16 LE ASCII without BOM", utf16(ascii, false, false), QStringLiteral("Hi")},
        {"UTF-16 BE with BOM", utf16(text, true, true), persian},
        {"Windows-1256", windows1256(text), persian},
    };
    for (const Case &c : cases) {
        const auto content = SubtitleParser::parseBytes(c.bytes);
        ASSERT_TRUE(content) << c.name;
        EXPECT_FALSE(content->startsWith(QChar(0xFEFF))) << c.name << ": the mark stays in the text";
        const VeskSubtitle s = SubtitleParser::parseContent(*content);
        ASSERT_EQ(s.sentences.size(), 1) << c.name;
        EXPECT_EQ(s.sentences[0].text, c.firstText) << c.name;
        // From the bytes straight, as files are parsed: UTF-16 in the machine's
        // order is read in place, and from an odd address through a decoded copy.
        EXPECT_EQ(SubtitleParser::parseData(c.bytes).sentences, s.sentences) << c.name;
        QByteArray shifted = ' ' + c.bytes;
        // One byte of padding moves the data to an odd address. fromRawData does not copy, so
        // shifted must stay alive and unchanged while odd is in use.
        const QByteArray odd = QByteArray::fromRawData(shifted.constData() + 1, c.bytes.size());
        EXPECT_EQ(SubtitleParser::parseData(odd).sentences, s.sentences) << c.name << " at an odd address";
    }
    // C3 needs a continuation byte and 28 is not one, so the reader gives no text at all instead
    // of one with replacement characters.
    EXPECT_FALSE(SubtitleParser::readFileAsUtf8(QByteArray("\xC3\x28", 2)));
}

// A file per encoding, read as the player reads it, for the English or the
// native subtitle: marks first, then strict UTF-8, then the legacy code pages
// (Persian always in Windows-1256, the rest as the detector tells, and where it
// cannot tell, the role's usual page).
TEST(SubtitleParser, ReadsEachFileInItsOwnEncoding)
{
    auto srt = [](const QStringList &lines) {
        QString out;
        for (int i = 0; i < lines.size(); ++i)
            out += QStringLiteral("%1\n00:00:%2,000 --> 00:00:%2,900\n%3\n\n").arg(i + 1).arg(i, 2, 10, QChar('0')).arg(lines[i]);
        return out;
    };
    auto encoded = [](const char *codePage, const QString &text) {
        QStringEncoder encoder(codePage);
        // The code page is looked up by name, and which names work depends on how Qt was built.
        // Without this check a missing one would look like a parser failure.
        EXPECT_TRUE(encoder.isValid()) << codePage;
        return QByteArray(encoder.encode(text));
    };
    auto utf32 = [](const QString &text, bool bigEndian) {
        QStringEncoder encoder(bigEndian ? QStringEncoder::Utf32BE : QStringEncoder::Utf32LE,
                               QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    const QStringList english{QStringLiteral("ÉVÉNEMENTS À VENIR"), QStringLiteral("Ça va? Êtes-vous là? Il fait 20°."),
                              QStringLiteral("The café on the Champs-Élysées."), QStringLiteral("“Naïve,” she said – twice…")};
    // Persian as Windows-1256 writes it (its yeh and kaf are the Arabic ones, 0xED and 0x98).
    const QStringList persian{QStringLiteral("سلام، حال شما چطور است؟"),
                              QStringLiteral("فردا صبح زود بيدار مي‌شم و به مدرسه مي‌رم."),
                              QStringLiteral("ژاله گربه‌اش را گم کرد.")};
    // A line the detector alone takes for Greek.
    const QStringList shortPersian{QStringLiteral("چرا اين کار رو کردي؟")};
    const QStringList russian{QStringLiteral("Привет, как дела? Это хороший день."),
                              QStringLiteral("Мы пойдём домой вечером.")};
    // The literal is split because a hex escape takes in all hex digits that follow, and B is one.
    // Windows-1256 reads the byte 0x81 as U+067E, while the page of the English role gives the
    // control character U+0081, which lets the cases tell the two apart.
    const QByteArray undecided("1\n00:00:00,000 --> 00:00:00,900\nA\x81" "B\n\n");
    const auto E = SubtitleRole::English;
    const auto N = SubtitleRole::Native;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        SubtitleRole role;
        QStringList cues;
    } cases[] = {
        {"UTF-32 LE with BOM", utf32(srt(persian), false), N, persian},
        {"UTF-32 BE with BOM", utf32(srt(english), true), E, english},
        {"Windows-1252 English, English subtitle", encoded("windows-1252", srt(english)), E, english},
        {"Windows-1252 English, native subtitle", encoded("windows-1252", srt(english)), N, english},
        {"Windows-1256 Persian, native subtitle", encoded("windows-1256", srt(persian)), N, persian},
        {"Windows-1256 Persian, English subtitle", encoded("windows-1256", srt(persian)), E, persian},
        {"Windows-1256, one short line", encoded("windows-1256", srt(shortPersian)), N, shortPersian},
        {"Windows-1251 Russian", encoded("windows-1251", srt(russian)), E, russian},
        // Bytes the detector cannot place: each role reads them in its own page.
        {"undecided, English subtitle", undecided, E, {QStringLiteral("A\u0081B")}},
        {"undecided, native subtitle", undecided, N, {QStringLiteral("A\u067EB")}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1.srt").arg(++n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out the buffered bytes; the parser opens the file by its path while f
        // still exists.
        f.close();
        QStringList texts;
        try {
            auto parsed = SubtitleParser::parse(path, false, c.role);
            // Waits for the parse and rethrows its error, which the catch below turns into a
            // failure of this case, so the loop can go on to the next.
            const auto subtitle = parsed.result();
            ASSERT_TRUE(subtitle);
            for (const VeskSentence &sentence : subtitle->sentences)
                texts << sentence.text;
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(texts, c.cues);
    }
}

TEST(SubtitleParser, ParsesFilesAndUrisOffTheUiThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("film en.srt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kTwoCues.toUtf8());
    f.close();
    const QString empty = dir.filePath(QStringLiteral("empty.srt"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.write("no cues here\n");
    e.close();

    auto fromPath = SubtitleParser::parse(path, false);
    fromPath.waitForFinished();
    ASSERT_TRUE(fromPath.result());
    EXPECT_EQ(fromPath.result()->sentences.size(), 2);

    // The local player hands "file:///" followed by the path.
    for (const QString &uri : {QUrl::fromLocalFile(path).toString(), QStringLiteral("file:///") + path}) {
        // Where paths start with a slash, the second form has four slashes in a row, and the file
        // name holds a space; both forms must still lead to the same file.
        auto fromUri = SubtitleParser::parse(uri, true);
        fromUri.waitForFinished();
        ASSERT_TRUE(fromUri.result()) << uri.toStdString();
        EXPECT_EQ(fromUri.result()->sentences.size(), 2);
    }

    // For a URI, a file that cannot be read or a scheme other than file gives an empty result and
    // no exception. For a plain path, further down, a missing file throws.
    auto unreadableUri = SubtitleParser::parse(QStringLiteral("file:///nonexistent/x.srt"), true);
    unreadableUri.waitForFinished();
    EXPECT_FALSE(unreadableUri.result());
    auto httpUri = SubtitleParser::parse(QStringLiteral("https://example.invalid/x.srt"), true);
    httpUri.waitForFinished();
    EXPECT_FALSE(httpUri.result());

    // An unreadable path and a file without cues are errors: the caller keeps its subtitle.
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.srt")), empty}) {
        auto future = SubtitleParser::parse(bad, false);
        // The error is kept in the future and rethrown here, in the waiting thread, not by the
        // call to parse above.
        EXPECT_THROW(future.waitForFinished(), SubtitleParseError) << bad.toStdString();
    }
}

TEST(SubtitleParser, SentenceAtHalfOpenInterval)
{
    const QList<VeskSentence> s{VeskSentence(1, 1000, 2000, QStringLiteral("a"), QString()),
                                VeskSentence(2, 2000, 3000, QStringLiteral("b"), QString())};
    // The start belongs to a cue and the end does not: at 2000 the first cue is over and the
    // second begins, so touching cues never both match. -1 stands for no cue.
    struct { int ms; int position; } cases[] = {{999, -1}, {1000, 1}, {1999, 1}, {2000, 2}, {2999, 2}, {3000, -1}};
    for (const auto &c : cases) {
        const auto found = sentenceAt(s, c.ms);
        EXPECT_EQ(found ? found->position : -1, c.position) << c.ms;
    }
}

TEST(FileTypeChecker, MediaSubtitleAndUnknownNames)
{
    for (const char *ext : {"avi", "flv", "mkv", "mov", "mp4", "mpeg", "webm", "wmv", "mp3", "m4a", "wav",
                            "wma", "aac", "flac"}) {
        // No file is created here: the type comes from the name alone.
        const QString name = QStringLiteral("/films/My Film.") + QString::fromLatin1(ext);
        EXPECT_TRUE(isVideoOrAudio(name)) << ext << " -> " << mimeTypeOf(name).toStdString();
        EXPECT_FALSE(isSubtitle(name)) << ext;
    }
    EXPECT_EQ(mimeTypeOf(QStringLiteral("a.srt")), QStringLiteral("application/x-subrip"));
    // The last extension decides, so the ".fa" before it does no harm.
    EXPECT_TRUE(isSubtitle(QStringLiteral("C:/subs/film.fa.srt")));
    EXPECT_FALSE(isVideoOrAudio(QStringLiteral("film.srt")));
    // The lookup's default for an unknown name is no type at all.
    for (const char *unknown : {"notes", "archive.zzqx", "film"}) {
        // "notes" and "film" have no extension and ".zzqx" is not a known one; none of them falls
        // back to a general type such as application/octet-stream.
        EXPECT_EQ(mimeTypeOf(QString::fromLatin1(unknown)), QString()) << unknown;
        EXPECT_FALSE(isSubtitle(QString::fromLatin1(unknown))) << unknown;
        EXPECT_FALSE(isVideoOrAudio(QString::fromLatin1(unknown))) << unknown;
    }
}
