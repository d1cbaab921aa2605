#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Assets lie beside the program ("assets/..."); test programs find them in the
// build's bin folder.
class AssetUrl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QUrl of(const QString &relativePath);
};
