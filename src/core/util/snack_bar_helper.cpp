/*
 * Passes short notes to one registered messenger, kept in file-wide variables beside the QObject
 * whose thread it works in. Until setMessenger() has supplied both, show() drops requests. The
 * typed helpers build a request with a translated title and give it to show(), which calls the
 * messenger directly on the owner's thread and queues the call from elsewhere.
 */
#include "core/util/snack_bar_helper.h"

#include "core/util/localization.h"

#include <QPointer>
#include <QThread>

namespace {
ScaffoldMessenger *g_messenger = nullptr;
// Turns null by itself when the owner is destroyed, which stops show() even without
// clearMessenger().
QPointer<QObject> g_owner;
SnackBarHelper::TextLookup g_lookup;
} // namespace

void SnackBarHelper::setMessenger(ScaffoldMessenger *messenger, QObject *owner)
{
    g_messenger = messenger;
    g_owner = owner;
}

void SnackBarHelper::clearMessenger(ScaffoldMessenger *messenger)
{
    // A late call for an old messenger leaves its replacement registered.
    if (g_messenger == messenger) {
        g_messenger = nullptr;
        g_owner = nullptr;
    }
}

void SnackBarHelper::show(const SnackBarRequest &request)
{
    if (!g_messenger || !g_owner)
        return;
    if (g_owner->thread() == QThread::currentThread()) {
        g_messenger->showSnackBar(request);
        return;
    }
    QPointer<QObject> owner = g_owner;
    QMetaObject::invokeMethod(g_owner, [owner, request] {
        // Checked again on delivery, because the messenger may have been cleared or replaced while
        // the call was queued.
        if (owner && g_messenger && g_owner == owner)
            g_messenger->showSnackBar(request);
    }, Qt::QueuedConnection);
}

void SnackBarHelper::hideCurrent()
{
    // Unlike show(), a call from another thread is ignored, not queued.
    if (g_messenger && g_owner && g_owner->thread() == QThread::currentThread())
        g_messenger->hideCurrentSnackBar();
}

void SnackBarHelper::setTextLookup(TextLookup lookup) { g_lookup = std::move(lookup); }

QString SnackBarHelper::text(const char *key)
{
    if (g_lookup)
        return g_lookup(key);
    return Localization::instance().translate(QString::fromLatin1(key));
}

SnackBarRequest SnackBarHelper::errorRequest(const QString &message)
{
    return {text("error") + QLatin1Char('!'), message, SnackBarContentType::failure, QColor::fromRgba(0xFFC72C41)};
}

SnackBarRequest SnackBarHelper::successRequest(const QString &message)
{
    return {text("well_done") + QLatin1Char('!'), message, SnackBarContentType::success,
            QColor::fromRgba(0xFF0C7040)};
}

SnackBarRequest SnackBarHelper::infoRequest(const QString &message)
{
    return {text("attention") + QLatin1Char('!'), message, SnackBarContentType::help, QColor::fromRgba(0xFF3282B8)};
}

void SnackBarHelper::showErrorSnackbar(const QString &message) { show(errorRequest(message)); }
void SnackBarHelper::showSuccessSnackbar(const QString &message) { show(successRequest(message)); }
void SnackBarHelper::showInfoSnackbar(const QString &message) { show(infoRequest(message)); }

