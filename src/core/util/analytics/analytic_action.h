/*
 * Describes analytics events as small objects that carry a name and a parameter map. A shared base
 * stores both, and the concrete actions only fill them in through their constructors, so a
 * consumer can read any action through the same two getters.
 */
#pragma once

#include <QString>
#include <QVariantMap>

class AnalyticAction
{
public:
    virtual ~AnalyticAction() = default;
    virtual QString name() const = 0;
    virtual QVariantMap params() const = 0;
};

class BaseAnalyticAction : public AnalyticAction
{
public:
    /* Both arguments are taken by value and moved in; there is no setter, so an action keeps its
       content. */
    BaseAnalyticAction(QString name, QVariantMap params)
        : _name(std::move(name))
        , _params(std::move(params))
    {
    }
    QString name() const override { return _name; }
    QVariantMap params() const override { return _params; }

private:
    QString _name;
    QVariantMap _params;
};

/* This name passes the session's reserved-name check, which would refuse "screen_view". */
class ScreenViewAction : public BaseAnalyticAction
{
public:
    explicit ScreenViewAction(const QString &screenPath)
        : BaseAnalyticAction(QStringLiteral("ScreenView"), {{QStringLiteral("screen_name"), screenPath}})
    {
    }
};

/* The platform type stays an int in the map, so the session writes it as a JSON number. */
class NewInstallAction : public BaseAnalyticAction
{
public:
    NewInstallAction(const QString &version, int platformType, const QString &downloadSource)
        : BaseAnalyticAction(QStringLiteral("AppInstall"), {{QStringLiteral("version"), version},
                                                           {QStringLiteral("platorm"), platformType},
                                                           {QStringLiteral("downloadSource"), downloadSource}})
    {
    }
};

/* Carries the same keys as NewInstallAction; only the event name tells them apart. */
class UpdateAction : public BaseAnalyticAction
{
public:
    UpdateAction(const QString &version, int platformType, const QString &downloadSource)
        : BaseAnalyticAction(QStringLiteral("AppUpdate"), {{QStringLiteral("version"), version},
                                                          {QStringLiteral("platorm"), platformType},
                                                          {QStringLiteral("downloadSource"), downloadSource}})
    {
    }
};

class MovieViewAction : public BaseAnalyticAction
{
public:
    MovieViewAction()
        : BaseAnalyticAction(QStringLiteral("MovieView"), {{QStringLiteral("count"), 1}})
    {
    }
};
