#pragma once

#include <QFuture>
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The platform's preferences store (an INI file under the user's config
// folder). Values are loaded once when it opens; reads come from memory and
// writes go to memory at once and to disk in order on a worker thread, so the
// UI thread never waits for the disk. A write's future finishes when the file
// has been written.
class PreferencesStore
{
public:
    ~PreferencesStore();

    // The default file: <config>/vesk/preferences.ini
    static QString defaultPath();
    static QFuture<std::shared_ptr<PreferencesStore>> open(const QString &path = defaultPath());

    bool contains(const QString &key) const { return _values.contains(key); }
    // Typed reads: a stored value of another type reads as none.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;

    QFuture<void> setBool(const QString &key, bool value) { return _write(key, value); }
    QFuture<void> setInt(const QString &key, qint64 value) { return _write(key, value); }
    QFuture<void> setString(const QString &key, const QString &value) { return _write(key, value); }
    QFuture<void> remove(const QString &key);

    QString path() const { return _path; }

private:
    explicit PreferencesStore(QString path);
    QFuture<void> _write(const QString &key, const QVariant &value);
    QFuture<void> _enqueue(std::function<void(QSettings &)> job);

    QString _path;
    QHash<QString, QVariant> _values;
    QThreadPool _pool;
    std::unique_ptr<QSettings> _settings;
    QFuture<void> _last;
};
