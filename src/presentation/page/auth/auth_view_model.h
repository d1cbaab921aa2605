#pragma once

#include "core/models/account_response_models.h"
#include "core/models/result.h"
#include "presentation/base/view_model.h"
#include "presentation/page/auth/auth_data.h"

#include <QFuture>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppRouter;
class AuthRepository;

// The account flows: login, sign-up, verification, forgotten password and
// reset. Each page gets a fresh one seeded with the record it was handed. A
// request still running when its page goes completes all the same; its
// navigation takes place only while its page (or the page of the same flow
// that replaced it) is still the one on top.
class AuthViewModel : public ViewModel<AuthData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    // A verified login, verification or reset pops the flow's page back to "/auth" under it,
    // which the route guard sends on to the account; with nothing under it, to the catalogue.
    static constexpr const char *kNothingUnderLocation = "/cinema";
    static constexpr const char *kFlowLocation = "/auth";

    AuthViewModel(std::shared_ptr<AuthRepository> repository, std::shared_ptr<AppRouter> router);

    QFuture<void> login(const QString &username, const QString &password);
    QFuture<void> signup(int loginType, const QString &name, const QString &password, const QString &username);
    QFuture<void> signupVerify(const QString &code);
    // Emits resendCodeSent when a new code was sent.
    QFuture<void> resendVerifyCode();
    QFuture<void> forgetPassword(const QString &username);
    QFuture<void> resetPassword(const QString &verifyCode, const QString &newPassword);
    Q_INVOKABLE void clearError();

    // The pages' submit buttons: check the form and, when it is valid, start
    // the request. Return the messages of the invalid fields (AuthForms).
    Q_INVOKABLE QVariantMap submitLogin(const QString &userName, const QString &password);
    Q_INVOKABLE QVariantMap submitSignup(const QString &name, const QString &userName, const QString &password);
    Q_INVOKABLE QVariantMap submitVerify(const QStringList &digits);
    Q_INVOKABLE QVariantMap submitForgetPassword(const QString &userName);
    Q_INVOKABLE QVariantMap submitResetPassword(const QStringList &digits, const QString &newPassword);
    Q_INVOKABLE void resend() { resendVerifyCode(); }

    // A link row: replaces the page with the named account page, handing the
    // current record with nothing running, so the next page starts enabled.
    Q_INVOKABLE void openPage(const QString &routeName);

    // The countdown's text for the resend row.
    Q_INVOKABLE static QString countdownText(int remainingSeconds);

signals:
    void resendCodeSent();

private:
    void _updateState(std::optional<bool> isLoading = std::nullopt,
                      std::optional<QString> errorMessage = std::nullopt,
                      std::optional<bool> resendVerifyCodeLoading = std::nullopt);

    // `done` gets the router only while the page that asked is on top.
    template <class T>
    QFuture<void> _run(const std::function<QFuture<Result<T>>()> &call,
                       std::function<void(AuthViewModel *, AppRouter *, const AuthData &, const Result<T> &)> done);
    static bool askerOnTop(const AppRouter *router, int askingKey, quint64 flow);

    // The record handed to the next page.
    static AuthData handOn(AuthData record);
    // The message of a refusal, or the generic error text.
    static QString refusal(const std::optional<QString> &message);
    static void replacePage(AppRouter *router, const QString &routeName, const AuthData &record);
    static void leaveFlow(AppRouter *router);
    static void takeLogin(AppRouter *router, AuthViewModel *vm, const AuthData &record,
                          const Result<ResponseModelLogin> &result);

    std::shared_ptr<AuthRepository> _repository;
    std::shared_ptr<AppRouter> _router;
};
