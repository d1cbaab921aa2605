#pragma once

#include "core/util/dialog_helper.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The root window's dialog host: holds the open dialogs, top last, and owns them.
class DialogPresenter : public QObject, public ArtDialogPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QObject *> dialogs READ dialogs NOTIFY dialogsChanged)
    Q_PROPERTY(int count READ count NOTIFY dialogsChanged)

public:
    explicit DialogPresenter(QObject *parent = nullptr);
    ~DialogPresenter() override;

    void present(ArtDialogState *state) override;

    QList<QObject *> dialogs() const;
    int count() const { return int(_states.size()); }
    Q_INVOKABLE QObject *top() const;
    // Escape: a dismissible top dialog closes; a non-dismissible one swallows the key.
    Q_INVOKABLE bool escape();

signals:
    void dialogsChanged();

private:
    void remove(ArtDialogState *state);
    QList<ArtDialogState *> _states;
};

// The dialogs for QML callers; callbacks are JavaScript functions.
class DialogHelperBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DialogHelper)
    QML_SINGLETON

public:
    explicit DialogHelperBridge(QObject *parent = nullptr) : QObject(parent) {}

    // options: {title, confirmText, cancelText, denyText, dismissible, onConfirm, onCancel, onDeny, onClose}
    Q_INVOKABLE void showError(const QString &message, const QJSValue &options = QJSValue());
    // options: {title, confirmText, cancelText, dismissible, onConfirm, onCancel}
    Q_INVOKABLE void showSuccess(const QString &message, const QJSValue &options = QJSValue());
    // options: {title, confirmText, cancelText}
    Q_INVOKABLE void showConfirm(const QString &message, const QJSValue &onCancel, const QJSValue &onConfirm,
                                 const QJSValue &options = QJSValue());
    Q_INVOKABLE void showQuestion(const QJSValue &onCancel, const QJSValue &onConfirm, const QJSValue &onDeny);
    // onClosed runs when the dialog is gone (the returned future in C++).
    Q_INVOKABLE void showForm(QObject *formComponent, const QString &message, const QJSValue &confirmPredicate,
                              const QJSValue &onClosed = QJSValue());
    Q_INVOKABLE void showImageDialog(const QString &imageAddress, const QString &message, const QJSValue &onClose,
                                     const QString &title = QString());
    Q_INVOKABLE void showCustom(QObject *contentComponent);
};
