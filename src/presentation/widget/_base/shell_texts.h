#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

// The shell's view of the localised texts: one lookup shared by the dialogs,
// snack bars and menu, with English texts until the translations are installed.
class ShellTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ShellTexts *instance();
    static ShellTexts *create(QQmlEngine *, QJSEngine *);

    using Lookup = std::function<QString(const QString &key)>;
    // Also hands the lookup to DialogHelper, SnackBarHelper and DashboardMenu.
    static void install(Lookup lookup);

    Q_INVOKABLE QString text(const QString &key) const;
    static QString fallback(const QString &key);

signals:
    void textsChanged();

private:
    explicit ShellTexts(QObject *parent = nullptr) : QObject(parent) {}
    Lookup _lookup;
};
