#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class AppConfig;

// Settings of the on-disk data: where the dictionary asset lies and the inputs
// of the dictionary's zip password and of the box key. AppConfig hands these
// over; the defaults are the values the build packs the dictionary with.
struct LocalDbSettings
{
    // Relative paths are taken from the program's directory.
    QString dictionaryAssetPath;

    QDateTime liteDbPasswordTime;
    QString liteDbPasswordText;
    QByteArray liteDbPasswordBase64;

    QDateTime kestoDbPasswordTime;
    QString kestoDbPasswordText;
    QByteArray kestoDbPasswordBase64;

    // The settings of the build configuration.
    static LocalDbSettings fromConfig(const AppConfig &config);
    // The built-in values (those of a configuration without overrides).
    static LocalDbSettings defaults();

    QString resolvedDictionaryAssetPath() const;
};

// The standard text form of a date-time in the passwords: "2021-07-18 11:42:07.000".
QString passwordDateTimeText(const QDateTime &time);

// The dictionary zip password: a space, the date-time text, the fixed text, the
// decoded Base64 text and a space. Built on demand, never stored.
QString getLiteDbPassword(const LocalDbSettings &settings);

// The box password: the same five pieces with their own inputs, then reversed.
QString getKestoDbPassword(const LocalDbSettings &settings);

// The 32 key bytes of the box cipher: bytes 10 to 41 of the box password's UTF-8 form.
QByteArray getKestoDbKey(const LocalDbSettings &settings);
