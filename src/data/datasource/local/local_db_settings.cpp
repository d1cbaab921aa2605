#include "data/datasource/local/local_db_settings.h"

#include "data/datasource/local/local_db_defaults.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace {

const char *const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

QDateTime parseTime(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QString::fromLatin1(kDateTimeFormat));
}

QString joinPieces(const QDateTime &time, const QString &text, const QByteArray &base64)
{
    return QStringLiteral(" ") + passwordDateTimeText(time) + text
        + QString::fromUtf8(QByteArray::fromBase64(base64)) + QStringLiteral(" ");
}

} // namespace

LocalDbSettings LocalDbSettings::defaults()
{
    LocalDbSettings s;
    s.dictionaryAssetPath = QString::fromUtf8(VESK_DICTIONARY_ASSET_DEFAULT);
    s.liteDbPasswordTime = parseTime(VESK_LITE_DB_PASSWORD_TIME_DEFAULT);
    s.liteDbPasswordText = QString::fromUtf8(VESK_LITE_DB_PASSWORD_TEXT_DEFAULT);
    s.liteDbPasswordBase64 = QByteArray(VESK_LITE_DB_PASSWORD_BASE64_DEFAULT);
    s.kestoDbPasswordTime = parseTime("2021-09-02 20:13:45.000");
    s.kestoDbPasswordText = QStringLiteral("VeskKestoStore");
    s.kestoDbPasswordBase64 = QByteArrayLiteral("bGVhcm5lci13b3Jkcy1ib3g=");
    return s;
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
    std::reverse(p.begin(), p.end());
    return p;
}

QByteArray getKestoDbKey(const LocalDbSettings &settings)
{
    const QByteArray bytes = getKestoDbPassword(settings).toUtf8();
    if (bytes.size() < 42)
        throw std::invalid_argument("the box password is too short for a 32-byte key");
    return bytes.mid(10, 32);
}
