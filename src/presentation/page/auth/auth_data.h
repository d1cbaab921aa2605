#pragma once

#include "presentation/base/state_data.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The record shared by the five account pages; each page hands it on to the
// next. `isEmpty` is always false.
struct AuthData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(authData)
    Q_PROPERTY(bool resendVerifyCodeLoading MEMBER resendVerifyCodeLoading)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
public:
    // A request for a new verification code is running.
    bool resendVerifyCodeLoading = false;
    // Shown under the form; empty shows none.
    QString errorMessage;
    // The account flow the record belongs to, handed on from page to page, so a
    // late answer knows the page of its flow that took the asking page's place.
    quint64 flow = 0;

    bool operator==(const AuthData &o) const
    {
        return resendVerifyCodeLoading == o.resendVerifyCodeLoading && errorMessage == o.errorMessage && flow == o.flow
               && sameFlags(o);
    }
};
Q_DECLARE_METATYPE(AuthData)
