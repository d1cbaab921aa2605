/*
 * Drives the deep link functions through tables: one takes the code out of a link found anywhere
 * in a text, one turns a Base32 code into a record, and two predicates judge the video and image
 * addresses a link may carry. The first two return optionals, so their tables state presence as
 * well as value. A link with nothing after the question mark yields an empty code, not an absent
 * one; the record table then expects that empty code to be refused.
 */
#include "core/navigation/deep_link.h"
#include "support/scheme_link.h"

#include <gtest/gtest.h>

namespace {

// Codes as the links carry them, padded.
QString padded(const QByteArray &bytes) { return base32(bytes, true); }

// Base32 text is padded with = to a multiple of eight characters; dropping that tail gives the
// short form the decoder must accept too.
QString unpadded(QString code)
{
    while (code.endsWith(QLatin1Char('=')))
        code.chop(1);
    return code;
}

TEST(DeepLink, TokenFromLinkTable)
{
    struct Case
    {
        const char *name;
        QString link;
        std::optional<QString> code;
    };
    const Case cases[] = {
        {"plain", "vesklink://code?ABC234", QStringLiteral("ABC234")},
        {"capitals", "VESKLINK://CODE?ABC234", QStringLiteral("ABC234")},
        {"slash before the question mark", "vesklink://code/?ABC234", QStringLiteral("ABC234")},
        {"slash after the code", "vesklink://code?ABC234/", QStringLiteral("ABC234")},
        {"slashes around both", "vesklink://code/?ABC234/", QStringLiteral("ABC234")},
        {"inside other text", "open this: vesklink://code?ABC234 please", QStringLiteral("ABC234")},
        {"on a later line", "first line\nvesklink://code?XYZ", QStringLiteral("XYZ")},
        {"first of two", "vesklink://code?ONE vesklink://code?TWO", QStringLiteral("ONE")},
        {"ends at a slash", "vesklink://code?AB/CD", QStringLiteral("AB")},
        {"padding kept", "vesklink://code?MZXW6===", QStringLiteral("MZXW6===")},
        {"empty code", "vesklink://code?", QString()},
        {"empty code then slash", "vesklink://code?/", QString()},
        {"no question mark", "vesklink://code/ABC", std::nullopt},
        {"other scheme", "https://code?ABC", std::nullopt},
        {"other host", "vesklink://film?ABC", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto code = getTokenFromLink(c.link);
        // Presence is compared first and the values only when both exist, so a mismatch reports
        // the case instead of dereferencing an empty optional. QString() equals an empty string
        // here, since Qt's == does not tell null from empty.
        EXPECT_EQ(code.has_value(), c.code.has_value()) << c.name;
        if (code && c.code)
            EXPECT_EQ(*code, *c.code) << c.name;
    }
}

TEST(DeepLink, RecordFromCodeTable)
{
    const QString full = padded(R"({"code":"abc","id":12,"video":"https://cdn.example.org/a.mp4","image":"p/a.jpg"})");
    const QString noId = padded(R"({"code":"abc"})");
    struct Case
    {
        const char *name;
        QString code;
        std::optional<VeskLinkModel> record;
    };
    const VeskLinkModel fullRecord(QStringLiteral("abc"), 12, QStringLiteral("https://cdn.example.org/a.mp4"),
                                   QStringLiteral("p/a.jpg"));
    // Three characters hold 15 bits, one byte with 7 left over, which no Base32 encoder produces,
    // so MZX is refused. The digits 1 and 8 are outside the alphabet of A-Z and 2-7. The Latin-1
    // row holds the two UTF-8 bytes of one letter and expects two characters back, one per byte.
    const Case cases[] = {
        {"upper case", full, fullRecord},
        {"lower case", full.toLower(), fullRecord},
        {"mixed case", full.left(10).toLower() + full.mid(10), fullRecord},
        {"padding missing", unpadded(full), fullRecord},
        {"without id", noId, VeskLinkModel(QStringLiteral("abc"))},
        {"without id, unpadded lower case", unpadded(noId).toLower(), VeskLinkModel(QStringLiteral("abc"))},
        {"bytes read as Latin-1", padded("{\"code\":\"caf\xc3\xa9\"}"), VeskLinkModel(QString::fromLatin1("caf\xc3\xa9"))},
        {"a foreign character", full.left(8) + QStringLiteral("1") + full.mid(9), std::nullopt},
        {"a digit outside the alphabet", QStringLiteral("MZXW8==="), std::nullopt},
        {"a length no encoding has", QStringLiteral("MZX"), std::nullopt},
        {"Base32 but not JSON", padded("hello world"), std::nullopt},
        {"a JSON array", padded(R"([{"code":"abc"}])"), std::nullopt},
        {"a JSON text", padded(R"("abc")"), std::nullopt},
        {"no code", padded(R"({"id":3})"), std::nullopt},
        {"code not a text", padded(R"({"code":5})"), std::nullopt},
        {"id in quotes", padded(R"({"code":"abc","id":"12"})"), std::nullopt},
        {"video not a text", padded(R"({"code":"abc","video":1})"), std::nullopt},
        {"empty code", QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto record = getVeskLinkFromEncodedUrl(c.code);
        EXPECT_EQ(record.has_value(), c.record.has_value()) << c.name;
        if (record && c.record)
            EXPECT_EQ(*record, *c.record) << c.name << ": " << record->toString().toStdString();
    }
}

TEST(DeepLink, WhatALinkMayHandThePlayer)
{
    struct Case
    {
        const char *name;
        QString video;
        bool kept;
    };
    const Case videos[] = {
        {"https", "https://cdn.example.org/films/a.mp4", true},
        {"https in capitals", "HTTPS://cdn.example.org/a.mp4", true},
        {"https with query and fragment", "https://cdn.example.org/a b.mp4?x=1&y=%41#t=5", true},
        {"http", "http://cdn.example.org/a.mp4", false},
        {"file URL", "file:///home/user/secret.mp4", false},
        {"bare path", "/home/user/secret.mp4", false},
        {"Windows path", "C:\\Users\\me\\a.mp4", false},
        {"data", "data:video/mp4;base64,AAAA", false},
        {"relative", "films/a.mp4", false},
        {"no host", "https:///etc/passwd", false},
        {"protocol-relative", "//cdn.example.org/a.mp4", false},
        {"leading space", " https://cdn.example.org/a.mp4", false},
        {"other media protocol", "ytdl://cdn.example.org/a", false},
    };
    for (const Case &c : videos) {
        // A fresh string for each row, so a reason left by an earlier refusal cannot pass for this
        // one's.
        QString why;
        EXPECT_EQ(DeepLink::isPlayableLinkVideo(c.video, &why), c.kept) << c.name;
        EXPECT_EQ(why.isEmpty(), c.kept) << c.name << ": a dropped video says why";
    }
    // The same Case type serves here, with video holding the image path. An https address, fine
    // for a video, is refused, and dots written as %2e%2e count as a climb just like plain ones.
    const Case images[] = {
        {"path", "posters/a.jpg", true},
        {"rooted path", "/posters/a.jpg", true},
        {"odd characters", "posters/a b&c#d%.jpg", true},
        {"https address", "https://evil.example.org/a.jpg", false},
        {"file URL", "file:///etc/passwd", false},
        {"protocol-relative", "//evil.example.org/a.jpg", false},
        {"climbs out", "posters/../../admin", false},
        {"climbs out encoded", "posters/%2e%2e/admin", false},
        {"backslash", "posters\\a.jpg", false},
    };
    for (const Case &c : images)
        EXPECT_EQ(DeepLink::isImageHostPath(c.video), c.kept) << c.name;
}

} // namespace
