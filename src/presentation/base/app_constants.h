#pragma once

#include "app/constants.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The process-wide constants and flags as a QML singleton.
class AppConstants : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int PLATFORM_TYPE READ platformType CONSTANT)
    Q_PROPERTY(QString LOGO_FONT READ logoFont CONSTANT)
    Q_PROPERTY(bool isDesktopApp READ desktop CONSTANT)
    Q_PROPERTY(bool IS_FULLSCREEN READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
public:
    using QObject::QObject;
    int platformType() const { return Constants::PLATFORM_TYPE; }
    QString logoFont() const { return Constants::LOGO_FONT; }
    bool desktop() const { return isDesktopApp; }
    bool fullScreen() const { return IS_FULLSCREEN; }
    void setFullScreen(bool on)
    {
        if (on == IS_FULLSCREEN)
            return;
        IS_FULLSCREEN = on;
        emit fullScreenChanged();
    }
signals:
    void fullScreenChanged();
};
