#pragma once

#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The dashboard's seven entries for the router's current location, and what a
// tap on one does: "go" (replace the stack), "push" (from "/cinema") or "replace";
// a tap that would replace the page shown by itself keeps it.
class DashboardMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)

public:
    struct Entry
    {
        const char *labelKey;
        QString target;
        QString outlineIcon;
        QString boldIcon;
    };

    explicit DashboardMenu(QObject *parent = nullptr);

    QString location() const { return _location; }
    void setLocation(const QString &location);
    QVariantList entries() const;

    static bool isActive(int index, const QString &location);
    // The mode a tap on a plain entry uses, seen from the location.
    static QString openMode(const QString &location);
    // Whether the target is the page at the location (its query aside).
    static bool isShown(const QString &target, const QString &location);

    Q_INVOKABLE void tap(int index);

    // Answers whether the user is signed in; until one is installed, "not authorised".
    using Authorizer = std::function<QFuture<bool>()>;
    static void setAuthorizer(Authorizer authorizer);

signals:
    void locationChanged();
    void entriesChanged();
    void navigate(const QString &mode, const QString &target);

private:
    QString _location;
};
