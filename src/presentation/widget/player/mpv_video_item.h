#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include "widget/player/mpv_player.h"

// Draws an MpvPlayer's picture through the mpv render API (OpenGL) into the
// Qt Quick scene. The application's subtitles are ordinary items above it.
class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // Hardware decoding given to the player when it is attached ("no" or "auto").
    Q_PROPERTY(QString hwdec READ hwdec WRITE setHwdec NOTIFY hwdecChanged)
    // Whether the picture keeps the film's ratio inside the item (bars beside or
    // above it) or is stretched over the item's whole box.
    Q_PROPERTY(bool keepAspect READ keepAspect WRITE setKeepAspect NOTIFY keepAspectChanged)
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY framesRenderedChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);

    MpvPlayer *player() const { return _player; }
    void setPlayer(MpvPlayer *player);
    QString hwdec() const { return _hwdec; }
    void setHwdec(const QString &hwdec);
    bool keepAspect() const { return _keepAspect; }
    void setKeepAspect(bool keep);
    int framesRendered() const { return _framesRendered; }

    Renderer *createRenderer() const override;

signals:
    void playerChanged();
    void hwdecChanged();
    void keepAspectChanged();
    void framesRenderedChanged();
    void firstFrameRendered();

private slots:
    void _onContextReady(quintptr handle);
    void _onFrameRendered(quintptr handle);

private:
    friend class MpvRenderer;
    void _applyKeepAspect();
    QPointer<MpvPlayer> _player;
    MpvHandlePtr _handle; // read by the renderer in synchronize()
    QString _hwdec = QStringLiteral("no");
    bool _keepAspect = true;
    int _framesRendered = 0;
};
