#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The drop-and-pick area's state: the path chosen in this area and whether
// files are being dragged over it.
class SelectFileDragDropState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY selectedPathChanged)
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY draggingChanged)
    Q_PROPERTY(QStringList allowedExtensions MEMBER _allowedExtensions NOTIFY allowedExtensionsChanged)
    // The file dialog's name filter made from the allowed extensions.
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY allowedExtensionsChanged)

public:
    using QObject::QObject;

    QString selectedPath() const { return _selectedPath; }
    bool dragging() const { return _dragging; }
    void setDragging(bool value);
    QStringList nameFilters() const;

    // Dropped files are not filtered: the caller checks the type. Only the
    // last one counts.
    Q_INVOKABLE void dropped(const QList<QUrl> &urls);
    Q_INVOKABLE void fileChosen(const QUrl &url);
    Q_INVOKABLE void dialogCancelled();

signals:
    void selectedPathChanged();
    void draggingChanged();
    void allowedExtensionsChanged();
    void selected(const QString &path);

private:
    void _select(const QString &path);

    QString _selectedPath;
    bool _dragging = false;
    QStringList _allowedExtensions;
};
