#include "core/util/json_file_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent>

#include <stdexcept>

JsonFileHelper::JsonFileHelper(QString root)
    : _root(std::move(root))
{
}

QFuture<JsonValue> JsonFileHelper::readFromFile(const QString &assetPath) const
{
    const QString root = _root.isEmpty() ? QCoreApplication::applicationDirPath() : _root;
    const QString path = QDir(root).filePath(assetPath);
    struct Read
    {
        JsonValue value;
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
               try {
                   return {JsonValue::parse(bytes), {}};
               } catch (const std::exception &error) {
                   return {{}, "Malformed JSON in asset " + assetPath + ": " + QString::fromUtf8(error.what())};
               }
           })
        .then([](Read read) -> JsonValue {
            if (!read.error.isEmpty())
                throw std::runtime_error(read.error.toStdString());
            return read.value;
        });
}
