/*
 * Keeps preferences in a memory map backed by an INI file. open() loads and decodes the file in
 * the background and hands the store out only when the map is filled, so the getters answer at
 * once. The setters and remove() change the map first, then queue the matching file change through
 * _enqueue() on the store's single worker thread.
 */
#include "data/shared_preference/preferences_store.h"

#include <QDir>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The INI format keeps texts only: type marks keep bools and numbers apart
// from texts that look like them.
constexpr char kBool = 'b';
constexpr char kInt = 'i';
constexpr char kText = 's';

// The first character carries the type: true becomes "b1", 42 becomes "i42" and the text "1"
// becomes "s1". Types without a mark of their own are stored as text.
QString encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return QString(QLatin1Char(kBool)) + (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case QMetaType::LongLong:
    case QMetaType::Int: return QString(QLatin1Char(kInt)) + QString::number(value.toLongLong());
    default: return QString(QLatin1Char(kText)) + value.toString();
    }
}

QVariant decode(const QString &stored)
{
    // An invalid QVariant means unreadable, and open() skips such entries. The empty check must
    // come before at(0); a lone "s" is still a valid empty text.
    if (stored.isEmpty())
        return {};
    const QChar mark = stored.at(0);
    const QString body = stored.mid(1);
    if (mark == QLatin1Char(kBool))
        return body == QLatin1String("1");
    if (mark == QLatin1Char(kInt)) {
        bool ok = false;
        const qint64 n = body.toLongLong(&ok);
        // A number that does not parse whole, such as "i12x", is dropped instead of being read as
        // 0.
        return ok ? QVariant(n) : QVariant();
    }
    if (mark == QLatin1Char(kText))
        return body;
    return {};
}
} // namespace

PreferencesStore::PreferencesStore(QString path) : _path(std::move(path))
{
    // One thread, kept alive, so writes reach the file in the order made.
    _pool.setMaxThreadCount(1);
    _pool.setExpiryTimeout(-1);
}

PreferencesStore::~PreferencesStore()
{
    // Queued jobs hold a plain pointer to _settings, which is declared after _pool and so
    // destroyed before it. Waiting here lets pending writes finish while that object still exists.
    _pool.waitForDone();
}

QString PreferencesStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vesk/preferences.ini"));
}

QFuture<std::shared_ptr<PreferencesStore>> PreferencesStore::open(const QString &path)
{
    return QtConcurrent::run([path] {
        std::shared_ptr<PreferencesStore> store(new PreferencesStore(path));
        QDir().mkpath(QFileInfo(path).absolutePath());
        store->_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // The exception travels in the future, so the caller of open() meets it when taking the
        // result.
        if (store->_settings->status() == QSettings::FormatError)
            throw std::runtime_error("The preferences file is damaged: " + path.toStdString());
        for (const QString &key : store->_settings->allKeys()) {
            const QVariant v = decode(store->_settings->value(key).toString());
            // Entries that do not decode stay in the file but are missing from the map.
            if (v.isValid())
                store->_values.insert(key, v);
        }
        return store;
    });
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    // An absent key gives an invalid QVariant, so this one test covers both a missing value and
    // one of another type.
    const QVariant v = _values.value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const QVariant v = _values.value(key);
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int)
        return std::nullopt;
    return v.toLongLong();
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QVariant v = _values.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QFuture<void> PreferencesStore::_write(const QString &key, const QVariant &value)
{
    // Widening to qint64 gives a fresh number the type that decode() produces, so it reads the
    // same before and after a restart.
    QVariant typed = value;
    if (typed.typeId() == QMetaType::Int)
        typed = QVariant(qint64(value.toInt()));
    // The map changes before the file does and is not rolled back if the write fails; the returned
    // future is where that failure shows.
    _values.insert(key, typed);
    const QString stored = encode(typed);
    return _enqueue([key, stored](QSettings &s) { s.setValue(key, stored); });
}

QFuture<void> PreferencesStore::remove(const QString &key)
{
    _values.remove(key);
    return _enqueue([key](QSettings &s) { s.remove(key); });
}

QFuture<void> PreferencesStore::_enqueue(std::function<void(QSettings &)> job)
{
    QSettings *settings = _settings.get();
    _last = QtConcurrent::run(&_pool, [settings, job] {
        job(*settings);
        // sync() pushes the change to disk now and updates status(), so the check below can fail
        // this write's future.
        settings->sync();
        if (settings->status() != QSettings::NoError)
            throw std::runtime_error("The preferences file could not be written: "
                                     + settings->fileName().toStdString());
    });
    return _last;
}
