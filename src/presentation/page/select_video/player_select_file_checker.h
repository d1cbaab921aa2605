#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Checks what the learner chose on the file-selection panel; a wrong type
// shows the error dialog and is not passed on.
class PlayerSelectFileChecker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList mediaExtensions READ mediaExtensions CONSTANT)
    Q_PROPERTY(QStringList subtitleExtensions READ subtitleExtensions CONSTANT)

public:
    using QObject::QObject;
    static QStringList mediaExtensions();
    static QStringList subtitleExtensions() { return {QStringLiteral("srt")}; }

    Q_INVOKABLE static bool acceptVideo(const QString &path);
    Q_INVOKABLE static bool acceptSubtitle(const QString &path);
};
