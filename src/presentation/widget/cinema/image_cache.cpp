/*
 * Gives QML images a network manager backed by a disk cache. The factory settles the directory
 * once and hands it to every manager it creates; each manager then rewrites its GET requests so
 * that the cache is tried before the network.
 */
#include "image_cache.h"

#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {
constexpr qint64 kCacheBytes = 200LL * 1024 * 1024;
} // namespace

CachedImageNetworkAccessManager::CachedImageNetworkAccessManager(const QString &cacheDirectory, QObject *parent)
    : QNetworkAccessManager(parent)
{
    auto *cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(cacheDirectory);
    cache->setMaximumCacheSize(kCacheBytes);
    setCache(cache);
}

QNetworkReply *CachedImageNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                              QIODevice *outgoingData)
{
    // Other operations go through with their own cache settings.
    if (op != GetOperation)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest cached(request);
    // Even an expired copy is used, so an image replaced under the same URL keeps its old look
    // while the entry stays in the cache.
    cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Images without cache headers are kept as well.
    cached.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    return QNetworkAccessManager::createRequest(op, cached, outgoingData);
}

ImageCacheNetworkFactory::ImageCacheNetworkFactory(QString cacheDirectory) : _cacheDirectory(std::move(cacheDirectory))
{
    if (_cacheDirectory.isEmpty())
        _cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QNetworkAccessManager *ImageCacheNetworkFactory::create(QObject *parent)
{
    // The engine may call this from several threads; it only reads the directory, which is fixed
    // after construction.
    return new CachedImageNetworkAccessManager(_cacheDirectory, parent);
}
