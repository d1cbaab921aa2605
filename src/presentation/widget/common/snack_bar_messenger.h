#pragma once

#include "core/util/snack_bar_helper.h"

#include <QObject>
#include <QQueue>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The application-wide messenger: shows one snack bar at a time, queues the rest.
class SnackBarMessenger : public QObject, public ScaffoldMessenger
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    Q_PROPERTY(int queued READ queued NOTIFY currentChanged)

public:
    explicit SnackBarMessenger(QObject *parent = nullptr);
    ~SnackBarMessenger() override;

    void showSnackBar(const SnackBarRequest &request) override;
    void hideCurrentSnackBar() override { hideCurrent(); }

    bool showing() const { return _showing; }
    QVariantMap current() const { return _current; }
    int queued() const { return int(_queue.size()); }

    Q_INVOKABLE void hideCurrent();
    // For QML callers: kind is "error", "success", "info" or "toast".
    Q_INVOKABLE void show(const QString &kind, const QString &message = QString());

signals:
    void currentChanged();

private:
    void next();

    QQueue<SnackBarRequest> _queue;
    QVariantMap _current;
    bool _showing = false;
    QTimer _timer;
};

// The snack bars and the toast for QML callers (the same messenger as C++).
class SnackBarHelperBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SnackBarHelper)
    QML_SINGLETON
public:
    explicit SnackBarHelperBridge(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void showErrorSnackbar(const QString &message) { SnackBarHelper::showErrorSnackbar(message); }
    Q_INVOKABLE void showSuccessSnackbar(const QString &message) { SnackBarHelper::showSuccessSnackbar(message); }
    Q_INVOKABLE void showInfoSnackbar(const QString &message) { SnackBarHelper::showInfoSnackbar(message); }
    Q_INVOKABLE void showToast();
    // A plain note without a title (the second-back-press note), after hiding the current one.
    Q_INVOKABLE void showPlain(const QString &message, int durationMs = 3000);
};
