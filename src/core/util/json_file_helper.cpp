#include "core/util/json_file_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QtConcurrent>

#include <stdexcept>

JsonFileHelper::JsonFileHelper(QString root)
    : _root(std::move(root))
{
}

QFuture<QJsonValue> JsonFileHelper::readFromFile(const QString &assetPath) const
{
    const QString root = _root.isEmpty() ? QCoreApplication::applicationDirPath() : _root;
    const QString path = QDir(root).filePath(assetPath);
    struct Read
    {
        QJsonValue value;
        QString error;
    };
    // The file is read on the pool; the error is raised in the continuation,
    // where any exception type reaches the caller unchanged.
    return QtConcurrent::run([path, assetPath]() -> Read {
               QFile file(path);
               if (!file.open(QIODevice::ReadOnly))
                   return {{}, "Unable to load asset: " + assetPath};
               const QByteArray bytes = file.readAll();
               QStringDecoder decoder(QStringDecoder::Utf8);
               const QString text = decoder(bytes);
               if (decoder.hasError())
                   return {{}, "Malformed UTF-8 in asset: " + assetPath};
               QJsonParseError error;
               const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
               if (error.error != QJsonParseError::NoError)
                   return {{}, "Malformed JSON in asset " + assetPath + ": " + error.errorString()};
               if (doc.isArray())
                   return {doc.array(), {}};
               return {doc.object(), {}};
           })
        .then([](Read read) -> QJsonValue {
            if (!read.error.isEmpty())
                throw std::runtime_error(read.error.toStdString());
            return read.value;
        });
}
