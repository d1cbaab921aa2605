#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The network access of QML images: answers are kept in a disk cache, and an
// image already there is shown from it without asking the image host again.
class CachedImageNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit CachedImageNetworkAccessManager(const QString &cacheDirectory, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};

class ImageCacheNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // An empty directory means the application's cache folder + "/images".
    explicit ImageCacheNetworkFactory(QString cacheDirectory = {});
    QNetworkAccessManager *create(QObject *parent) override;
    QString cacheDirectory() const { return _cacheDirectory; }

private:
    QString _cacheDirectory;
};
