/*
 * Shows queued snack bars one after another and publishes the current one as a map for QML.
 * Requests enter through showSnackBar(); next() takes the oldest and starts the timer, whose
 * timeout calls hideCurrent() and so next() again until the queue is empty.
 */
#include "widget/common/snack_bar_messenger.h"

#include "core/util/toast_helper.h"

SnackBarMessenger::SnackBarMessenger(QObject *parent) : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &SnackBarMessenger::hideCurrent);
    SnackBarHelper::setMessenger(this, this);
}

SnackBarMessenger::~SnackBarMessenger()
{
    SnackBarHelper::clearMessenger(this);
}

void SnackBarMessenger::showSnackBar(const SnackBarRequest &request)
{
    _queue.enqueue(request);
    if (!_showing)
        next();
    else
        emit currentChanged();
}

void SnackBarMessenger::next()
{
    if (_queue.isEmpty()) {
        // The current map keeps the last bar's contents; only showing tells that it is gone.
        _showing = false;
        emit currentChanged();
        return;
    }
    const SnackBarRequest r = _queue.dequeue();
    static const char *kinds[] = {"failure", "success", "help"};
    // The kind's numeric value indexes the table above, so the two orders must stay in step.
    _current = {{QStringLiteral("title"), r.title},
                {QStringLiteral("message"), r.message},
                {QStringLiteral("kind"), QString::fromLatin1(kinds[int(r.kind)])},
                {QStringLiteral("color"), r.color},
                {QStringLiteral("toast"), r.toast},
                {QStringLiteral("duration"), r.durationMs}};
    _showing = true;
    _timer.start(r.durationMs);
    emit currentChanged();
}

void SnackBarMessenger::hideCurrent()
{
    // Stopped first, so after an early hide with an empty queue no old timeout is left to fire.
    _timer.stop();
    next();
}

void SnackBarMessenger::show(const QString &kind, const QString &message)
{
    if (kind == QLatin1String("error"))
        SnackBarHelper::showErrorSnackbar(message);
    else if (kind == QLatin1String("success"))
        SnackBarHelper::showSuccessSnackbar(message);
    else if (kind == QLatin1String("toast"))
        ToastHelper::showToast();
    else
        SnackBarHelper::showInfoSnackbar(message);
}

void SnackBarHelperBridge::showToast() { ToastHelper::showToast(); }

void SnackBarHelperBridge::showPlain(const QString &message, int durationMs)
{
    SnackBarHelper::hideCurrent();
    SnackBarRequest r;
    r.message = message;
    r.durationMs = durationMs;
    r.color = QColor::fromRgba(0xFF323232);
    SnackBarHelper::show(r);
}
