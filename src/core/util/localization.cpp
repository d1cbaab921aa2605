/*
 * Reads a locale's JSON texts and Qt's matching catalogues on a worker thread, then puts them into
 * effect on the thread the Localization object belongs to. init() and setLocale() both run _load()
 * in the pool and pass its result to _apply(), the one place where texts and locale change. init()
 * has to come first, because it stores the directory and the save callback that setLocale() uses.
 * Process-wide state, meaning Qt's translators and the default number locale, is touched by the
 * object behind instance() alone.
 */
#include "core/util/localization.h"

#include "core/util/error_text.h"
#include "core/util/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPromise>
#include <QTranslator>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The labels of Qt's file dialog that its Persian catalogue lacks, answered from the program's
// own translation file; and the application's direction, which the interface sets itself.
class ProgramQtTexts : public QTranslator
{
public:
    explicit ProgramQtTexts(const Localization &facility) : _facility(facility) {}
    // A QTranslator with no file loaded calls itself empty, and Qt sends no LanguageChange event
    // when it installs an empty one.
    bool isEmpty() const override { return false; }
    // A null string means "not known here": Qt then asks the translators installed earlier, so
    // Qt's own catalogues still answer the rest.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const struct
        {
            const char *context, *source, *key;
        } table[] = {
            {"FileDialog", "File name", "qt_file_dialog_file_name"},
            {"FileDialog", "Filter", "qt_file_dialog_filter"},
        };
        if (!context || !sourceText)
            return {};
        // The interface mirrors itself for a right-to-left language; Qt's catalogue would turn the
        // whole application's direction as well, and every control would be mirrored twice.
        if (qstrcmp(context, "QGuiApplication") == 0 && qstrcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
            return QStringLiteral("LTR");
        for (const auto &row : table)
            if (qstrcmp(context, row.context) == 0 && qstrcmp(sourceText, row.source) == 0) {
                const QString key = QString::fromLatin1(row.key);
                const QString text = _facility.translate(key);
                // translate() hands back the key when it has no text for it; that must become a
                // null string, or the raw key would show up in the dialog.
                return text == key ? QString() : text;
            }
        return {};
    }

private:
    // A plain reference will do: the facility owns this translator and so outlives it.
    const Localization &_facility;
};

} // namespace

Localization &Localization::instance()
{
    // Created on first use and never deleted, so its destructor does not run during static
    // destruction at exit. The object belongs to the thread of the first call, and the
    // continuations of init() and setLocale() run there.
    static Localization *facility = new Localization();
    return *facility;
}

Localization::Localization(QObject *parent) : QObject(parent) {}

Localization::~Localization()
{
    // The application holds bare pointers to its translators, so each is taken out before the
    // members that own them are destroyed.
    for (auto &[translator, bytes] : _qtTranslators)
        QCoreApplication::removeTranslator(translator.get());
    if (_programQtTexts)
        QCoreApplication::removeTranslator(_programQtTexts.get());
}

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
    // Tested apart from open(), so that a missing file and an unreadable one give different
    // messages.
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
        // One wrong value rejects the whole file: {"a": "x", "b": 1} throws naming "b", and the
        // text of "a" is dropped too. An empty object passes, and each key then stands for itself.
        if (!it.value().isString())
            throw LocalizationError("Translation file " + path.toStdString() + ": the value of \""
                                    + it.key().toStdString() + "\" is not a text");
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

// An empty result tells _load() to skip the catalogues.
QString Localization::_qtCataloguesDir() const
{
    // Only the process-wide facility installs Qt's catalogues.
    return this == &instance() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : QString();
}

QList<QByteArray> Localization::readQtCatalogues(const QString &dir, const QString &localeText)
{
    QList<QByteArray> catalogues;
    const QString language = localeText.section(QLatin1Char('_'), 0, 0);
    if (dir.isEmpty() || language.isEmpty() || language == QLatin1String("en"))
        return catalogues;
    // For "fa_IR" this tries qtbase_fa_IR.qm, then qtbase_fa.qm, and the same for qtdeclarative.
    // The break leaves only the inner loop, so each module adds at most one catalogue; a module
    // with no readable file is passed over without an error.
    for (const char *name : {"qtbase", "qtdeclarative"}) {
        // The country's own catalogue first, then the language's.
        for (const QString &suffix : {localeText, language}) {
            QFile file(QDir(dir).filePath(QString::fromLatin1(name) + QLatin1Char('_') + suffix + QStringLiteral(".qm")));
            if (file.open(QIODevice::ReadOnly)) {
                catalogues.append(file.readAll());
                break;
            }
        }
    }
    return catalogues;
}

// Static, with its inputs passed in, so the worker thread reads no member that the object's own
// thread could be changing. An exception from readTranslationFile() travels on in the future.
Localization::Loaded Localization::_load(const QString &path, const QString &qtDir, const QString &localeText)
{
    Loaded loaded;
    loaded.texts = readTranslationFile(path);
    if (!qtDir.isEmpty())
        loaded.qtCatalogues = readQtCatalogues(qtDir, localeText);
    return loaded;
}

void Localization::_apply(const QString &localeText, Loaded loaded)
{
    // The members are set before anything is told of the change: the two helpers below read
    // _locale, and installing translators or emitting localeChanged() can make listeners ask for
    // texts at once.
    _texts = std::move(loaded.texts);
    _locale = localeText;
    _loaded = true;
    _applyNumberLocale();
    if (this == &instance() && QCoreApplication::instance())
        _installQtCatalogues(loaded.qtCatalogues);
    emit localeChanged();
}

void Localization::_installQtCatalogues(const QList<QByteArray> &catalogues)
{
    // Taken out of the application first, since clear() destroys the translators it still points
    // to.
    for (auto &[translator, bytes] : _qtTranslators)
        QCoreApplication::removeTranslator(translator.get());
    _qtTranslators.clear();
    for (const QByteArray &bytes : catalogues) {
        auto translator = std::make_unique<QTranslator>();
        // The translator reads the bytes where they lie: they stay with it.
        _qtTranslators.emplace_back(std::move(translator), bytes);
        // Growing the vector moves the pairs but neither the translator objects nor the bytes on
        // the heap, so the pointers given to load() and to the application stay valid.
        auto &[installed, kept] = _qtTranslators.back();
        if (!installed->load(reinterpret_cast<const uchar *>(kept.constData()), int(kept.size()))) {
            Log::e(QStringLiteral("Localization: one of Qt's catalogues of %1 could not be read").arg(_locale));
            // This destroys what `installed` and `kept` refer to, so neither may be used
            // afterwards. The remaining catalogues are still tried.
            _qtTranslators.pop_back();
            continue;
        }
        QCoreApplication::installTranslator(installed.get());
    }
    // Installed last, so it is asked first; it answers only the labels it knows.
    if (_programQtTexts)
        QCoreApplication::removeTranslator(_programQtTexts.get());
    else
        _programQtTexts = std::make_unique<ProgramQtTexts>(*this);
    QCoreApplication::installTranslator(_programQtTexts.get());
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
    const QString qtDir = _qtCataloguesDir();
    // The continuation takes a plain Loaded, so it is skipped when _load() throws: the error goes
    // to the returned future and _loaded stays false. The locale is not saved here, only in
    // setLocale().
    return QtConcurrent::run([path, qtDir, locale] { return _load(path, qtDir, locale); })
        .then(this, [this, locale](Loaded loaded) { _apply(locale, std::move(loaded)); });
}

QFuture<void> Localization::setLocale(const QString &localeText)
{
    // _loaded matters because _locale already says "en_US" before any file is read; without it, a
    // first setLocale("en_US") would load nothing.
    if (_loaded && localeText == _locale) {
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    }
    if (!supportedLocales().contains(localeText)) {
        // Reported through the future alone; switchFailed() is not emitted for an unsupported
        // locale.
        QPromise<void> failed;
        failed.start();
        failed.setException(std::make_exception_ptr(LocalizationError("Unsupported locale: " + localeText.toStdString())));
        failed.finish();
        return failed.future();
    }
    const QString path = QDir(_dir).filePath(fileNameFor(localeText));
    const QString qtDir = _qtCataloguesDir();
    // Taking the QFuture instead of its value makes the continuation run after a failed read too,
    // so that it can emit switchFailed().
    return QtConcurrent::run([path, qtDir, localeText] { return _load(path, qtDir, localeText); })
        .then(this, [this, localeText](QFuture<Loaded> read) {
            Loaded loaded;
            try {
                loaded = read.result();
            } catch (...) {
                emit switchFailed(errorText(std::current_exception()));
                // Rethrown so the returned future fails as well; the old texts and locale are
                // untouched, as _apply() has not run.
                throw;
            }
            _apply(localeText, std::move(loaded));
            // Saving follows a successful load, so a locale whose file is broken is never stored.
            // If the save fails, the new locale stays in effect and the error reaches the caller:
            // unwrap() makes the returned future wait for the save.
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
    // An empty text in the file counts as a text and is returned as it is, not replaced by the
    // key.
    return it == _texts.constEnd() ? key : it.value();
}
