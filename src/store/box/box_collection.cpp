/*
 * Opens a named collection on a store, which comes down to opening one text box, and sets a
 * store's home folder for an application.
 */
#include "store/box/box_collection.h"

#include "store/box/future_util.h"

#include <QDir>
#include <QStandardPaths>

QFuture<std::shared_ptr<BoxCollection>> BoxCollection::open(const QString &name, const QSet<QString> &boxNames,
                                                            const QString &path, KestoImpl &kesto)
{
    // Only the first collection on a store sets its home; `path` is ignored for later ones.
    if (!kesto.collectionInitialized) {
        kesto.init(path);
        kesto.collectionInitialized = true;
    }
    auto collection = std::shared_ptr<BoxCollection>(new BoxCollection(name, boxNames));
    // An opening error skips the continuation and reaches the caller through the returned future.
    return kesto.openBox<QString>(name + QStringLiteral("_bad_keys"))
        .then(QtFuture::Launch::Sync, [collection](std::shared_ptr<Box<QString>>) { return collection; });
}

QFuture<void> KestoX::initForApp(const QString &path, KestoImpl &kesto)
{
    try {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        kesto.init(QDir::cleanPath(QDir(documents).filePath(path)));
        return kestoReadyFuture();
    } catch (...) {
        return kestoFailedFuture(std::current_exception());
    }
}
