#pragma once

#include "core/models/account_info_model.h"
#include "presentation/base/view_model.h"
#include "presentation/page/account/account_data.h"

#include <QFuture>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppRouter;
class AuthRepository;

// The account screen: the account read from the stored token, and the logout.
class AccountViewModel : public ViewModel<AccountData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    // The permission provider's account information (none without a token; fails
    // with StoredSignInUnreadable when the store cannot be read).
    using AccountInfoReader = std::function<QFuture<std::optional<AccountInfoModel>>()>;

    AccountViewModel(AccountInfoReader accountInfo, std::shared_ptr<AuthRepository> repository,
                     std::shared_ptr<AppRouter> router);

    // Also the page's "try again": every call reads the store anew.
    Q_INVOKABLE void init() { getAccountInfo(); }
    QFuture<void> getAccountInfo();
    // Asks for confirmation; a confirmed exit logs out and goes to "/auth".
    Q_INVOKABLE void exitAccount();
    // The logout after a confirmation, whatever the server answers.
    QFuture<void> logout();

private:
    void _updateState(bool isLoading, std::optional<AccountInfoModel> accountInfo = std::nullopt,
                      std::optional<bool> signInUnreadable = std::nullopt);

    AccountInfoReader _accountInfo;
    std::shared_ptr<AuthRepository> _repository;
    std::shared_ptr<AppRouter> _router;
};
