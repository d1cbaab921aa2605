#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QTranslator;

// A translation file that is missing or not a JSON object of texts.
class LocalizationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The localisation facility: the translation files of "assets/translations"
// (en-US.json, fa-IR.json), the current locale and the switch to Persian (Iran).
// Only the current locale's file is loaded; there is no fallback locale.
// The process-wide facility also installs Qt's own catalogues of the current
// locale (qtbase, qtdeclarative), so the texts Qt draws (the file dialog's
// buttons, standard buttons) are in the interface's language too.
class Localization : public QObject
{
    Q_OBJECT
public:
    // Saves the chosen locale's text form ("fa_IR").
    using SaveLocale = std::function<QFuture<void>(const QString &)>;

    static Localization &instance();
    explicit Localization(QObject *parent = nullptr);
    ~Localization() override;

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

    // Qt's catalogues of a locale ("fa_IR": qtbase_fa.qm, qtdeclarative_fa.qm) in `dir`, read
    // whole; none for English, Qt's own language. Reads the disk: call it off the UI thread.
    static QList<QByteArray> readQtCatalogues(const QString &dir, const QString &localeText);

signals:
    void localeChanged();
    // A switch that could not load its file: the locale stays as it was.
    void switchFailed(const QString &reason);

private:
    struct Loaded
    {
        QHash<QString, QString> texts;
        QList<QByteArray> qtCatalogues;
    };
    static Loaded _load(const QString &path, const QString &qtDir, const QString &localeText);
    void _apply(const QString &localeText, Loaded loaded);
    void _applyNumberLocale();
    void _installQtCatalogues(const QList<QByteArray> &catalogues);
    QString _qtCataloguesDir() const;

    QString _dir;
    QString _locale = startLocale();
    QHash<QString, QString> _texts;
    SaveLocale _save;
    bool _loaded = false;
    // Installed in the application while current; each keeps its catalogue's bytes.
    std::vector<std::pair<std::unique_ptr<QTranslator>, QByteArray>> _qtTranslators;
    std::unique_ptr<QTranslator> _programQtTexts;
};
