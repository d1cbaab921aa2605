#pragma once

#include "store/box/kesto.h"

#include <QSet>

// A named collection of boxes. Opening it initialises the store once and opens the collection's
// own bookkeeping box of texts (name + "_bad_keys").
class BoxCollection
{
public:
    static QFuture<std::shared_ptr<BoxCollection>> open(const QString &name, const QSet<QString> &boxNames,
                                                        const QString &path, KestoImpl &kesto = Kesto);
    const QString &name() const { return _name; }
    const QSet<QString> &boxNames() const { return _boxNames; }

private:
    BoxCollection(QString name, QSet<QString> boxNames) : _name(std::move(name)), _boxNames(std::move(boxNames)) {}
    QString _name;
    QSet<QString> _boxNames;
};

// Start-up helper that places the store.
struct KestoX
{
    // Initialises the store with the documents directory joined with `path` (an absolute path
    // stays itself).
    static QFuture<void> initForApp(const QString &path, KestoImpl &kesto = Kesto);
};
