/*
 * Turns configured date-times, texts and Base64 strings into the dictionary's zip password and the
 * key of the local boxes. fromConfig parses the inputs once; joinPieces then builds either
 * password on demand, and getKestoDbKey cuts the key out of the reversed box password. A change to
 * the date format or to the order of the pieces can yield another key, under which existing boxes
 * no longer open.
 */
#include "data/datasource/local/local_db_settings.h"

#include "core/config/app_config.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace {

// Serves both parsing and writing, so a valid setting comes back as the same text, milliseconds
// included.
const char *const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

QDateTime parseTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, QString::fromLatin1(kDateTimeFormat));
    // An unreadable setting would silently change the password, and with the box key every stored word.
    if (!time.isValid())
        throw std::invalid_argument("a password date-time setting is not of the form yyyy-MM-dd HH:mm:ss.zzz");
    return time;
}

QString joinPieces(const QDateTime &time, const QString &text, const QByteArray &base64)
{
    return QStringLiteral(" ") + passwordDateTimeText(time) + text
        + QString::fromUtf8(QByteArray::fromBase64(base64)) + QStringLiteral(" ");
}

} // namespace

// Throws std::invalid_argument when either time does not parse, so settings returned from here
// hold two valid times.
LocalDbSettings LocalDbSettings::fromConfig(const AppConfig &config)
{
    LocalDbSettings s;
    s.dictionaryAssetPath = config.dictionaryAssetPath();
    s.liteDbPasswordTime = parseTime(config.liteDbPasswordTime());
    s.liteDbPasswordText = config.liteDbPasswordText();
    s.liteDbPasswordBase64 = config.liteDbPasswordBase64().toUtf8();
    s.kestoDbPasswordTime = parseTime(config.kestoDbPasswordTime());
    s.kestoDbPasswordText = config.kestoDbPasswordText();
    s.kestoDbPasswordBase64 = config.kestoDbPasswordBase64().toUtf8();
    return s;
}

LocalDbSettings LocalDbSettings::defaults()
{
    // Only the virtual settings are read, and their defaults are shared by every configuration.
    return fromConfig(ProdConfig());
}

QString LocalDbSettings::resolvedDictionaryAssetPath() const
{
    if (QDir::isAbsolutePath(dictionaryAssetPath))
        return dictionaryAssetPath;
    return QDir(QCoreApplication::applicationDirPath()).filePath(dictionaryAssetPath);
}

QString passwordDateTimeText(const QDateTime &time)
{
    return time.toString(QString::fromLatin1(kDateTimeFormat));
}

QString getLiteDbPassword(const LocalDbSettings &settings)
{
    return joinPieces(settings.liteDbPasswordTime, settings.liteDbPasswordText, settings.liteDbPasswordBase64);
}

QString getKestoDbPassword(const LocalDbSettings &settings)
{
    QString p = joinPieces(settings.kestoDbPasswordTime, settings.kestoDbPasswordText,
                           settings.kestoDbPasswordBase64);
    // The decoded Base64 text now comes first after the space, backwards, followed by the fixed
    // text and the time.
    std::reverse(p.begin(), p.end());
    return p;
}

QByteArray getKestoDbKey(const LocalDbSettings &settings)
{
    const QByteArray bytes = getKestoDbPassword(settings).toUtf8();
    // 42 is the offset 10 plus 32 bytes; mid would quietly return fewer. The two spaces and the
    // 23-character time make 25 bytes, so the two texts must add at least 17.
    if (bytes.size() < 42)
        throw std::invalid_argument("the box password is too short for a 32-byte key");
    return bytes.mid(10, 32);
}
