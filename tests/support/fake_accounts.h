#pragma once

#include "support/fake_api_server.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// The account side of the fake API server: sign-up, verification codes,
// login, forgotten password and reset, logout, and the presenter panel that
// only a token carrying the presenter permission may read. Installs its
// handlers over the server's defaults; the server's own access token, refresh
// token and user identifier follow the last tokens issued, so the refresh and
// the protected calls keep working.
class FakeAccounts
{
public:
    static constexpr int kPresenterPermission = 1000101;

    struct Account
    {
        QString id;
        QString name;
        QString username; // a mobile number or an e-mail address
        QString password;
        int loginType = 101;
        bool verified = false;
        QList<int> permissions;
        QString code; // the code last sent, empty when none is pending
    };

    explicit FakeAccounts(FakeApiServer &server);

    // Adds a verified account (a user who signed up before).
    Account &addAccount(const QString &name, const QString &username, const QString &password,
                        QList<int> permissions = {}, bool verified = true);
    Account *byUsername(const QString &username);
    Account *byId(const QString &id);

    // The code last sent to an account (sign-up, resend, forgotten password).
    QString codeOf(const QString &username) const;
    // A token as the server signs it for the account.
    QString tokenFor(const Account &account) const;

    // What the presenter call answers to a presenter ("v" of the envelope).
    QJsonObject presenterInfo;
    // The refused presenter call's message.
    QString presenterRefusal = QStringLiteral("You are not a presenter");
    QList<QString> loggedOutRefreshTokens;

private:
    FakeReply issueLogin(Account &account);
    QString newCode();

    FakeApiServer &_server;
    QList<Account> _accounts;
    QHash<QString, QString> _tokenOwner; // access token -> account id
    int _nextId = 1;
    int _nextCode = 0;
};
