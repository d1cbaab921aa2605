/*
 * Loads the account into the screen's record and carries out the confirmed logout. Loading
 * publishes through _updateState, while logout() touches no record and ends in navigation. Both
 * turn an exception thrown by the call itself into a finished future, so that failure takes the
 * same continuation as an ordinary answer.
 */
#include "presentation/page/account/account_view_model.h"

#include "core/authorize/permission_provider.h"
#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "data/repository/auth_repository.h"
#include "presentation/resource/strings.h"

#include <QCoreApplication>
#include <QPointer>

AccountViewModel::AccountViewModel(AccountInfoReader accountInfo, std::shared_ptr<AuthRepository> repository,
                                   std::shared_ptr<AppRouter> router)
    : ViewModel(AccountData{}), _accountInfo(std::move(accountInfo)), _repository(std::move(repository)),
      _router(std::move(router))
{
}

// An empty optional means "leave as it is", not "clear"; only isLoading is written on every call.
void AccountViewModel::_updateState(bool isLoading, std::optional<AccountInfoModel> accountInfo,
                                    std::optional<bool> signInUnreadable)
{
    AccountData next = value();
    next.isLoading = isLoading;
    if (accountInfo)
        next.accountInfo = std::move(accountInfo);
    if (signInUnreadable)
        next.signInUnreadable = *signInUnreadable;
    setStateData(next);
}

QFuture<void> AccountViewModel::getAccountInfo()
{
    // The account already shown stays in the record while the new read runs.
    _updateState(true);
    QFuture<std::optional<AccountInfoModel>> pending;
    try {
        pending = _accountInfo ? _accountInfo() : QtFuture::makeReadyFuture(std::optional<AccountInfoModel>());
    } catch (...) {
        Log::e(QStringLiteral("getAccountInfo: ") + errorText(std::current_exception()));
        pending = QtFuture::makeReadyFuture(std::optional<AccountInfoModel>());
    }
    // Taking the future instead of its value lets this run after a failed read too; result() then
    // rethrows inside the try.
    return pending.then(this, [this](QFuture<std::optional<AccountInfoModel>> answer) {
        std::optional<AccountInfoModel> info;
        bool unreadable = false;
        try {
            info = answer.result();
        } catch (const StoredSignInUnreadable &error) {
            // The sign-in is kept; the page says the store could not be read.
            Log::e(QStringLiteral("getAccountInfo: ") + QString::fromUtf8(error.what()));
            unreadable = true;
        } catch (...) {
            Log::e(QStringLiteral("getAccountInfo: ") + errorText(std::current_exception()));
        }
        // Never the token.
        if (info)
            Log::d(QStringLiteral("account: ") + info->name + QStringLiteral(" , ") + info->mobileValue()
                   + QStringLiteral(" , ") + info->emailValue());
        // The unreadable flag is passed with every answer, so a later read that works resets an
        // earlier true.
        _updateState(false, info, unreadable);
    });
}

void AccountViewModel::exitAccount()
{
    _updateState(true);
    ConfirmDialogOptions options;
    options.title = Strings::are_you_sure();
    options.confirmText = Strings::exit();
    options.cancelText = Strings::cancel();
    // The dialog's callback may outlive the view model; the guarded pointer then turns a
    // confirmation into nothing.
    QPointer<AccountViewModel> self(this);
    DialogHelper::showConfirm(
        Strings::dialog_exit_message(), [] {},
        [self] {
            if (self)
                self->logout();
        },
        options);
    _updateState(false);
}

QFuture<void> AccountViewModel::logout()
{
    QFuture<Result<Empty>> pending;
    try {
        pending = _repository->logout();
    } catch (...) {
        Log::e(QStringLiteral("logout: ") + errorText(std::current_exception()));
        pending = QtFuture::makeReadyFuture(Result<Empty>::caught());
    }
    // The stored values are gone whatever the answer; the screen may be gone too.
    return pending.then(QCoreApplication::instance(), [router = _router](QFuture<Result<Empty>> done) {
        try {
            // The future is already finished here, so this does not block; it only rethrows a
            // stored exception for logging. Navigation follows either way.
            done.waitForFinished();
        } catch (...) {
            Log::e(QStringLiteral("logout: ") + errorText(std::current_exception()));
        }
        if (router)
            router->go(QStringLiteral("/auth"));
    });
}
