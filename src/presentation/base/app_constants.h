/*
 * Exposes fixed constants and the full-screen state to QML. The getters read values kept outside
 * the class, while a write goes to AppWindowState, whose changed signal comes back through here so
 * that bindings read again.
 */
#pragma once

#include "core/config/constants.h"
#include "presentation/widget/_base/frame_controller.h"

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
    Q_PROPERTY(bool isDesktopApp READ desktop NOTIFY fullScreenChanged)
    // Written through AppWindowState, so the window frames follow it.
    Q_PROPERTY(bool IS_FULLSCREEN READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
public:
    explicit AppConstants(QObject *parent = nullptr) : QObject(parent)
    {
        // With this object as the receiver, the connection ends when it is destroyed.
        connect(AppWindowState::instance(), &AppWindowState::changed, this, &AppConstants::fullScreenChanged);
    }
    int platformType() const { return Constants::PLATFORM_TYPE; }
    QString logoFont() const { return Constants::LOGO_FONT; }
    bool desktop() const { return isDesktopApp; }
    bool fullScreen() const { return IS_FULLSCREEN; }
    // Emits nothing itself: bindings hear of the write through AppWindowState's changed signal.
    void setFullScreen(bool on) { AppWindowState::instance()->setFullScreen(on); }
signals:
    void fullScreenChanged();
};
