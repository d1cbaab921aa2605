#include "presentation/page/auth/auth_view_model.h"

#include "core/navigation/app_router.h"
#include "core/navigation/route_table.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "data/repository/auth_repository.h"
#include "presentation/page/auth/auth_forms.h"
#include "presentation/resource/strings.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Tells apart the account flows a learner starts: each page of one flow hands
// its record (and so this number) to the next.
quint64 nextFlow()
{
    static quint64 flows = 0;
    return ++flows;
}

AuthData firstRecord()
{
    AuthData record;
    record.flow = nextFlow();
    return record;
}
} // namespace

AuthViewModel::AuthViewModel(std::shared_ptr<AuthRepository> repository, std::shared_ptr<AppRouter> router)
    : ViewModel(firstRecord()), _repository(std::move(repository)), _router(std::move(router))
{
}

void AuthViewModel::_updateState(std::optional<bool> isLoading, std::optional<QString> errorMessage,
                                 std::optional<bool> resendVerifyCodeLoading)
{
    AuthData next = value();
    if (isLoading)
        next.isLoading = *isLoading;
    if (errorMessage)
        next.errorMessage = *errorMessage;
    if (resendVerifyCodeLoading)
        next.resendVerifyCodeLoading = *resendVerifyCodeLoading;
    next.isEmpty = false;
    setStateData(next);
}


bool AuthViewModel::askerOnTop(const AppRouter *router, int askingKey, quint64 flow)
{
    const PageStackModel::Page *top = router ? router->top() : nullptr;
    if (!top)
        return false;
    if (top->key == askingKey)
        return true;
    // A page of the same flow that took the asking page's place through a link.
    return flow != 0 && top->extra.canConvert<AuthData>() && top->extra.value<AuthData>().flow == flow;
}

template <class T>
QFuture<void> AuthViewModel::_run(const std::function<QFuture<Result<T>>()> &call,
                                  std::function<void(AuthViewModel *, AppRouter *, const AuthData &, const Result<T> &)> done)
{
    QFuture<Result<T>> pending;
    try {
        pending = call();
    } catch (...) {
        Log::e(QStringLiteral("AuthViewModel: ") + errorText(std::current_exception()));
        pending = QtFuture::makeReadyFuture(Result<T>::caught());
    }
    // The application is the context: the answer is handled even when the page
    // and its view model are gone. The view model is then null and the record
    // the one it had when the request started. The answer navigates only while
    // the page that asked (or the flow's page that replaced it) is on top: a
    // late answer never takes over a page the learner went on to.
    QPointer<AuthViewModel> self(this);
    const AuthData started = value();
    const int askingKey = _router ? _router->topKey() : 0;
    return pending.then(QCoreApplication::instance(),
                        [self, started, askingKey, router = _router, done = std::move(done)](QFuture<Result<T>> answer) {
        Result<T> result;
        try {
            result = answer.result();
        } catch (...) {
            Log::e(QStringLiteral("AuthViewModel: ") + errorText(std::current_exception()));
            result = Result<T>::caught();
        }
        AuthViewModel *vm = self && !self->isDisposed() ? self.data() : nullptr;
        AppRouter *navigator = askerOnTop(router.get(), askingKey, started.flow) ? router.get() : nullptr;
        done(vm, navigator, vm ? vm->value() : started, result);
    });
}

AuthData AuthViewModel::handOn(AuthData record)
{
    // Nothing of this page runs on the next one.
    record.isLoading = false;
    record.resendVerifyCodeLoading = false;
    return record;
}

QString AuthViewModel::refusal(const std::optional<QString> &message)
{
    return message && !message->isEmpty() ? *message : Strings::error();
}

void AuthViewModel::replacePage(AppRouter *router, const QString &routeName, const AuthData &record)
{
    if (router)
        router->replace(RouteTable::locationOf(routeName, {}), QVariant::fromValue(handOn(record)));
}

void AuthViewModel::leaveFlow(AppRouter *router)
{
    if (!router)
        return;
    if (!router->canPop()) {
        router->replace(QString::fromLatin1(kNothingUnderLocation));
        return;
    }
    router->pop();
    // The flow's pages stand on "/auth": uncovered, it is asked for again, so that the route
    // guard sends the user, now authorised, on to the account.
    const PageStackModel::Page *uncovered = router->top();
    if (uncovered && uncovered->match.route && uncovered->match.path == QLatin1String(kFlowLocation))
        router->replace(QString::fromLatin1(kFlowLocation));
}

// A login's answer (also the reset's, which logs in): verified, the flow is
// left; not verified yet, on to the verification, without the success note; a
// refusal without a message shows the generic error, as every other operation does.
void AuthViewModel::takeLogin(AppRouter *router, AuthViewModel *vm, const AuthData &record,
                              const Result<ResponseModelLogin> &result)
{
    if (result.isSuccess && result.value && !result.value->isNotVerified) {
        SnackBarHelper::showSuccessSnackbar(Strings::login_success());
        if (vm)
            vm->_updateState(false);
        leaveFlow(router);
    } else if (result.isSuccess && result.value) {
        if (vm)
            vm->_updateState(false);
        replacePage(router, QStringLiteral("auth_verify"), record);
    } else if (vm) {
        vm->_updateState(false, refusal(result.message));
    }
}

QFuture<void> AuthViewModel::login(const QString &username, const QString &password)
{
    _updateState(true, QString());
    auto repository = _repository;
    return _run<ResponseModelLogin>(
        [=] { return repository->login(username, password); },
        [](AuthViewModel *vm, AppRouter *router, const AuthData &record, const Result<ResponseModelLogin> &result) {
            takeLogin(router, vm, record, result);
        });
}

QFuture<void> AuthViewModel::signup(int loginType, const QString &name, const QString &password,
                                    const QString &username)
{
    _updateState(true, QString());
    auto repository = _repository;
    return _run<ResponseModelSignup>(
        [=] { return repository->signup(name, username, password, loginType); },
        [](AuthViewModel *vm, AppRouter *router, const AuthData &record, const Result<ResponseModelSignup> &result) {
            if (result.isSuccess) {
                if (vm)
                    vm->_updateState(false);
                replacePage(router, QStringLiteral("auth_verify"), record);
            } else if (vm) {
                vm->_updateState(false, refusal(result.message));
            }
        });
}

QFuture<void> AuthViewModel::signupVerify(const QString &code)
{
    _updateState(true, QString());
    auto repository = _repository;
    return _run<ResponseModelLogin>(
        [=] { return repository->signupVerify(code); },
        [](AuthViewModel *vm, AppRouter *router, const AuthData &, const Result<ResponseModelLogin> &result) {
            // An answer that still calls the account unverified stored no tokens:
            // the user stays here and is told why.
            if (result.isSuccess && result.value && !result.value->isNotVerified) {
                SnackBarHelper::showSuccessSnackbar(Strings::login_success());
                if (vm)
                    vm->_updateState(false);
                leaveFlow(router);
            } else if (vm) {
                vm->_updateState(false, refusal(result.message));
            }
        });
}

QFuture<void> AuthViewModel::resendVerifyCode()
{
    _updateState(std::nullopt, QString(), true);
    auto repository = _repository;
    return _run<Empty>([=] { return repository->resendVerifyCode(); },
                       [](AuthViewModel *vm, AppRouter *, const AuthData &, const Result<Empty> &result) {
                           // Only the resend's own flag and the error line: a submit may still be running.
                           if (result.isSuccess)
                               SnackBarHelper::showSuccessSnackbar(Strings::success_message_send_code());
                           if (!vm)
                               return;
                           if (result.isSuccess) {
                               vm->_updateState(std::nullopt, std::nullopt, false);
                               emit vm->resendCodeSent();
                           } else {
                               vm->_updateState(std::nullopt, refusal(result.message), false);
                           }
                       });
}

QFuture<void> AuthViewModel::forgetPassword(const QString &username)
{
    _updateState(true, QString());
    auto repository = _repository;
    return _run<ResponseModelSignup>(
        [=] { return repository->forgetPassword(username); },
        [](AuthViewModel *vm, AppRouter *router, const AuthData &record, const Result<ResponseModelSignup> &result) {
            if (result.isSuccess) {
                SnackBarHelper::showSuccessSnackbar(Strings::success_message_send_code());
                if (vm)
                    vm->_updateState(false);
                replacePage(router, QStringLiteral("auth_resetPassword"), record);
            } else if (vm) {
                vm->_updateState(false, refusal(result.message));
            }
        });
}

QFuture<void> AuthViewModel::resetPassword(const QString &verifyCode, const QString &newPassword)
{
    _updateState(true, QString());
    auto repository = _repository;
    return _run<ResponseModelLogin>(
        [=] { return repository->resetPassword(verifyCode, newPassword); },
        [](AuthViewModel *vm, AppRouter *router, const AuthData &record, const Result<ResponseModelLogin> &result) {
            takeLogin(router, vm, record, result);
        });
}

void AuthViewModel::clearError() { _updateState(std::nullopt, QString()); }

QVariantMap AuthViewModel::submitLogin(const QString &userName, const QString &password)
{
    const AuthForms::Checked c = AuthForms::login(userName, password);
    if (c.valid())
        login(c.values[0].toString(), c.values[1].toString());
    return c.errors;
}

QVariantMap AuthViewModel::submitSignup(const QString &name, const QString &userName, const QString &password)
{
    const AuthForms::Checked c = AuthForms::signup(name, userName, password);
    if (c.valid())
        signup(c.values[0].toInt(), c.values[1].toString(), c.values[2].toString(), c.values[3].toString());
    return c.errors;
}

QVariantMap AuthViewModel::submitVerify(const QStringList &digits)
{
    const AuthForms::Checked c = AuthForms::verify(digits);
    if (c.valid())
        signupVerify(c.values[0].toString());
    return c.errors;
}

QVariantMap AuthViewModel::submitForgetPassword(const QString &userName)
{
    const AuthForms::Checked c = AuthForms::forgetPassword(userName);
    if (c.valid())
        forgetPassword(c.values[0].toString());
    return c.errors;
}

QVariantMap AuthViewModel::submitResetPassword(const QStringList &digits, const QString &newPassword)
{
    const AuthForms::Checked c = AuthForms::resetPassword(digits, newPassword);
    if (c.valid())
        resetPassword(c.values[0].toString(), c.values[1].toString());
    return c.errors;
}

void AuthViewModel::openPage(const QString &routeName) { replacePage(_router.get(), routeName, value()); }

QString AuthViewModel::countdownText(int remainingSeconds) { return AuthForms::countdownText(remainingSeconds); }
