#pragma once

#include "core/models/presenter.h"
#include "presentation/base/state_data.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The presenter panel's record. `isEmpty` is always false. `errorMessage` is
// the server's reason (or the generic error) when the panel was refused.
struct PresenterData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(presenterData)
    Q_PROPERTY(bool hasPresenter READ hasPresenter)
    Q_PROPERTY(QVariantMap view READ view)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
public:
    std::optional<Presenter> presenter;
    QString errorMessage;

    bool hasPresenter() const { return presenter.has_value(); }
    // What the panel shows, as QML reads it: the summary, the details and one
    // entry per code in the server's order; empty without a presenter.
    QVariantMap view() const;

    bool operator==(const PresenterData &o) const
    {
        return presenter == o.presenter && errorMessage == o.errorMessage && sameFlags(o);
    }
};
Q_DECLARE_METATYPE(PresenterData)
