#pragma once

#include "core/models/vesk_subtitle.h"

#include <QByteArray>
#include <QException>
#include <QFuture>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// A subtitle file that cannot be read, holds a time that does not parse, or
// yields no cue at all.
// A QException, so that it crosses from the thread pool into the future.
class SubtitleParseError : public QException
{
public:
    explicit SubtitleParseError(std::string message) : _message(std::move(message)) {}
    const char *what() const noexcept override { return _message.c_str(); }
    void raise() const override { throw *this; }
    SubtitleParseError *clone() const override { return new SubtitleParseError(*this); }

private:
    std::string _message;
};

// Which of the player's two subtitles a file is read for. A legacy file whose
// code page the detector cannot tell is read in the one usual for its role:
// Windows-1252 for English, Windows-1256 for the native (Persian) subtitle.
enum class SubtitleRole { English, Native };

// Reads SubRip subtitle files into a VeskSubtitle. The reading and parsing run
// on the thread pool; the future is absent when the content cannot be obtained
// (a URI that cannot be read) and fails with SubtitleParseError otherwise.
class SubtitleParser
{
public:
    static QFuture<std::optional<VeskSubtitle>> parse(const QString &pathOrUri, bool fromUri,
                                                      SubtitleRole role = SubtitleRole::Native);

    // Synchronous core of parse(): file bytes to subtitle, decoded once. It
    // blocks for a long file, so the UI thread goes through parse().
    static VeskSubtitle parseData(const QByteArray &bytes, SubtitleRole role = SubtitleRole::Native);
    // Content text to subtitle.
    static VeskSubtitle parseContent(QStringView content);
    // One SubRip time text to microseconds: "00:01:02,500" -> 62,500,000.
    static qint64 parseDuration(const QString &text);

    static std::optional<QString> readFileContent(const QString &path, SubtitleRole role = SubtitleRole::Native);
    static std::optional<QByteArray> getContentFromUri(const QString &uri);
    // The text in the file's own encoding: UTF-8, UTF-16 or UTF-32 by byte-order
    // mark; BOM-less UTF-16 little-endian by its NUL bytes; strict UTF-8; then a
    // legacy code page: Windows-1256 for Persian text, else the detector's,
    // else the role's.
    static std::optional<QString> parseBytes(QByteArrayView bytes, SubtitleRole role = SubtitleRole::Native);
    static std::optional<QString> readFileAsUtf8(QByteArrayView bytes);
    static QString readFileAsUtf16(QByteArrayView bytes, bool bigEndian = false);
    static QString readFileAsWindows1256(QByteArrayView bytes);
    static QString readFileAsWindows1252(QByteArrayView bytes);
    // The code page of bytes that are not UTF-8, as a decoder names it
    // ("windows-1256", "windows-1252", "ISO-8859-7", ...).
    static QByteArray legacyCodePage(QByteArrayView bytes, SubtitleRole role);
};

// The first sentence in list order with startMs <= positionMs < endMs.
std::optional<VeskSentence> sentenceAt(const QList<VeskSentence> &sentences, int positionMs);
