#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// A translation file that is missing or not a JSON object of texts.
class LocalizationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The localisation facility: the translation files of "assets/translations"
// (en-US.json, fa-IR.json), the current locale and the switch to Persian (Iran).
// Only the current locale's file is loaded; there is no fallback locale.
class Localization : public QObject
{
    Q_OBJECT
public:
    // Saves the chosen locale's text form ("fa_IR").
    using SaveLocale = std::function<QFuture<void>(const QString &)>;

    static Localization &instance();
    explicit Localization(QObject *parent = nullptr);

    // Supported locales as text forms, in order: "en_US", then "fa_IR".
    static QStringList supportedLocales();
    static QString startLocale() { return QStringLiteral("en_US"); }
    static QString persianLocale() { return QStringLiteral("fa_IR"); }
    // "fa_IR" -> "fa-IR.json".
    static QString fileNameFor(const QString &localeText);
    // Reads and checks one translation file; throws LocalizationError naming it.
    static QHash<QString, QString> readTranslationFile(const QString &path);

    // Picks the saved locale when it is supported, else the start locale, and
    // loads its file off the UI thread. The future fails with a
    // LocalizationError when the file is missing or malformed.
    QFuture<void> init(const QString &translationsDir, const std::optional<QString> &savedLocale, SaveLocale save);

    // Switches to Persian (Iran): nothing when it is current already; otherwise
    // loads its file, makes it current, notifies listeners and saves "fa_IR".
    QFuture<void> switchToPersian() { return setLocale(persianLocale()); }
    QFuture<void> setLocale(const QString &localeText);

    QString currentLocale() const { return _locale; }
    QString languageCode() const { return _locale.section(QLatin1Char('_'), 0, 0); }
    bool isRtl() const { return languageCode() == QLatin1String("fa"); }
    bool isLoaded() const { return _loaded; }

    // The key's text in the current locale; the key itself when it has none.
    QString translate(const QString &key) const;

signals:
    void localeChanged();

private:
    void _applyNumberLocale();

    QString _dir;
    QString _locale = startLocale();
    QHash<QString, QString> _texts;
    SaveLocale _save;
    bool _loaded = false;
};
