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
    return QtConcurrent::run([path, assetPath]() -> QJsonValue {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("Unable to load asset: " + assetPath).toStdString());
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            throw std::runtime_error(("Malformed UTF-8 in asset: " + assetPath).toStdString());
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(("Malformed JSON in asset " + assetPath + ": " + error.errorString()).toStdString());
        if (doc.isArray())
            return doc.array();
        return doc.object();
    });
}
