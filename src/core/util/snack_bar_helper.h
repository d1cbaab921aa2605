#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>

// Short non-modal notes at the bottom of the window, shown through the one
// application-wide messenger. Before the root view mounts it, nothing is shown.

enum class SnackBarContentType { failure, success, help };

struct SnackBarRequest
{
    QString title;
    QString message;
    SnackBarContentType kind = SnackBarContentType::help;
    QColor color;
    int durationMs = 3000;
    bool toast = false; // the small copied note instead of a titled card
};

class ScaffoldMessenger
{
public:
    virtual ~ScaffoldMessenger() = default;
    virtual void showSnackBar(const SnackBarRequest &request) = 0;
    virtual void hideCurrentSnackBar() {}
};

class SnackBarHelper
{
public:
    static void showErrorSnackbar(const QString &message);
    static void showSuccessSnackbar(const QString &message);
    static void showInfoSnackbar(const QString &message);

    static SnackBarRequest errorRequest(const QString &message);
    static SnackBarRequest successRequest(const QString &message);
    static SnackBarRequest infoRequest(const QString &message);

    // The messenger is a QObject too, so calls from another thread are queued to it.
    static void setMessenger(ScaffoldMessenger *messenger, QObject *owner);
    static void clearMessenger(ScaffoldMessenger *messenger);
    static void show(const SnackBarRequest &request);
    static void hideCurrent();

    // Titles come from the translation files unless a lookup is set.
    using TextLookup = std::function<QString(const char *key)>;
    static void setTextLookup(TextLookup lookup);
    static QString text(const char *key);
};
