#include "core/util/localization.h"

#include "core/util/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

Localization &Localization::instance()
{
    static Localization *facility = new Localization();
    return *facility;
}

Localization::Localization(QObject *parent) : QObject(parent) {}

QStringList Localization::supportedLocales() { return {startLocale(), persianLocale()}; }

QString Localization::fileNameFor(const QString &localeText)
{
    QString name = localeText;
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name + QStringLiteral(".json");
}

QHash<QString, QString> Localization::readTranslationFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw LocalizationError("Translation file not found: " + path.toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw LocalizationError("Translation file cannot be read: " + path.toStdString() + " ("
                                + file.errorString().toStdString() + ")");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw LocalizationError("Translation file is not valid JSON: " + path.toStdString() + " ("
                                + error.errorString().toStdString() + " at offset "
                                + std::to_string(error.offset) + ")");
    if (!doc.isObject())
        throw LocalizationError("Translation file is not a JSON object: " + path.toStdString());
    QHash<QString, QString> texts;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            throw LocalizationError("Translation file " + path.toStdString() + ": the value of \""
                                    + it.key().toStdString() + "\" is not a text");
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

void Localization::_applyNumberLocale()
{
    // The application's numbers (presenter amounts) are written in the
    // interface's locale, not the system's; other instances (tests) leave the
    // process-wide default alone.
    if (this == &instance())
        QLocale::setDefault(QLocale(_locale));
}

QFuture<void> Localization::init(const QString &translationsDir, const std::optional<QString> &savedLocale,
                                 SaveLocale save)
{
    _dir = translationsDir;
    _save = std::move(save);
    QString locale = startLocale();
    if (savedLocale && supportedLocales().contains(*savedLocale))
        locale = *savedLocale;
    Log::d(QStringLiteral("Localization: saved locale %1, system locale %2, using %3")
               .arg(savedLocale.value_or(QStringLiteral("none")), QLocale::system().name(), locale));
    const QString path = QDir(_dir).filePath(fileNameFor(locale));
    return QtConcurrent::run([path] { return readTranslationFile(path); })
        .then(this, [this, locale](const QHash<QString, QString> &texts) {
            _texts = texts;
            _locale = locale;
            _loaded = true;
            _applyNumberLocale();
            emit localeChanged();
        });
}

QFuture<void> Localization::setLocale(const QString &localeText)
{
    if (_loaded && localeText == _locale) {
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    }
    if (!supportedLocales().contains(localeText)) {
        QPromise<void> failed;
        failed.start();
        failed.setException(std::make_exception_ptr(LocalizationError("Unsupported locale: " + localeText.toStdString())));
        failed.finish();
        return failed.future();
    }
    const QString path = QDir(_dir).filePath(fileNameFor(localeText));
    return QtConcurrent::run([path] { return readTranslationFile(path); })
        .then(this, [this, localeText](const QHash<QString, QString> &texts) {
            _texts = texts;
            _locale = localeText;
            _loaded = true;
            _applyNumberLocale();
            emit localeChanged();
            if (_save)
                return _save(localeText);
            QPromise<void> done;
            done.start();
            done.finish();
            return done.future();
        })
        .unwrap();
}

QString Localization::translate(const QString &key) const
{
    auto it = _texts.constFind(key);
    return it == _texts.constEnd() ? key : it.value();
}
