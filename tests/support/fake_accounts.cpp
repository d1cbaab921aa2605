/*
 * Plays the account side of the API on a fake server: sign-up, verification, login, password
 * reset, logout and the presenter query. The constructor registers one handler per route, and the
 * handlers work on a shared list of accounts, found by user name or id. A code made by one request
 * is checked and used up by a later one. Successful logins end in issueLogin, which also hands the
 * new tokens to the server. The handlers keep a pointer to this object, so it must outlive their
 * use and stay at the same address.
 */
#include "support/fake_accounts.h"

#include <QJsonArray>
#include <QJsonDocument>

FakeAccounts::FakeAccounts(FakeApiServer &server) : _server(server)
{
    presenterInfo = QJsonObject{{"i", 1},           {"ci", "c1"},  {"n", "Presenter"}, {"bs", "1234"},
                                {"bn", "Holder"},   {"m", "0912"}, {"tc", 3},          {"te", 0},
                                {"tn", 1000},       {"td", "2024-01-31T13:05:09.000Z"}, {"d", QJsonArray{}}};

    // A refusal is an envelope without data, marked false and carrying the message. Handlers
    // capture this lambda by copy, as the local is gone when they run.
    auto refuse = [](const QString &message) { return FakeReply::envelope(QJsonValue(), false, message); };

    server.on("POST", "/api/client/signup", [this, refuse](const FakeRequest &request) {
        const QJsonObject body = request.json();
        const QString username = body.value("username").toString();
        // Only a verified account blocks its user name. Signing up again before verification
        // reuses the account and its id, but replaces the name, password and code, so the earlier
        // code stops working.
        if (Account *known = byUsername(username); known && known->verified)
            return refuse(QStringLiteral("This account already exists"));
        Account *account = byUsername(username);
        if (!account)
            account = &addAccount(body.value("name").toString(), username, body.value("password").toString(), {}, false);
        account->name = body.value("name").toString();
        account->password = body.value("password").toString();
        // This overrides the type that addAccount derived from the user name. A request without
        // loginType gives 0, which tokenFor treats as a mobile login.
        account->loginType = body.value("loginType").toInt();
        account->code = newCode();
        return FakeReply::envelope(QJsonObject{{"id", account->id}});
    });
    server.on("POST", "/api/client/signupVerify", [this, refuse](const FakeRequest &request) {
        const QJsonObject body = request.json();
        Account *account = byId(body.value("clientId").toString());
        // An empty code means that none is pending. Without the isEmpty test, a request lacking
        // verifyCode would read as an empty text and match an account whose code was already used.
        if (!account || account->code.isEmpty() || account->code != body.value("verifyCode").toString())
            return refuse(QStringLiteral("The code is wrong"));
        account->code.clear();
        // Must come before issueLogin, which gives an unverified account empty tokens.
        account->verified = true;
        return issueLogin(*account);
    });
    server.on("POST", "/api/client/ResendVerifyCode", [this, refuse](const FakeRequest &request) {
        Account *account = byId(request.json().value("clientId").toString());
        if (!account)
            return refuse(QStringLiteral("Unknown account"));
        account->code = newCode();
        return FakeReply::envelope(QJsonObject{});
    });
    server.on("POST", "/api/client/login", [this, refuse](const FakeRequest &request) {
        const QJsonObject body = request.json();
        Account *account = byUsername(body.value("username").toString());
        if (!account || account->password != body.value("password").toString())
            return refuse(QStringLiteral("Wrong user name or password"));
        // The right password on an unverified account starts verification again with a new code,
        // and issueLogin then answers with isNotVerified instead of tokens.
        if (!account->verified)
            account->code = newCode();
        return issueLogin(*account);
    });
    server.on("POST", "/api/client/forgetPassword", [this, refuse](const FakeRequest &request) {
        Account *account = byUsername(request.json().value("username").toString());
        if (!account)
            return refuse(QStringLiteral("No such account"));
        // Each account has one code field for both verification and reset, so this replaces a
        // sign-up code still pending.
        account->code = newCode();
        return FakeReply::envelope(QJsonObject{{"id", account->id}});
    });
    server.on("POST", "/api/client/resetPassword", [this, refuse](const FakeRequest &request) {
        const QJsonObject body = request.json();
        Account *account = byId(body.value("clientId").toString());
        if (!account || account->code.isEmpty() || account->code != body.value("verifyCode").toString())
            return refuse(QStringLiteral("The code is wrong"));
        account->code.clear();
        account->password = body.value("newPassword").toString();
        // A reset leaves verified as it was, so an unverified account gets its new password but
        // still no tokens.
        return issueLogin(*account);
    });
    server.on("POST", "/api/client/logout", [this](const FakeRequest &request) {
        // Logout just records the token for tests to look at; the accounts and the server's
        // current tokens stay as they are.
        loggedOutRefreshTokens << request.json().value("refreshToken").toString();
        return FakeReply::envelope(QJsonObject{});
    });
    server.on("GET", "/api/discount/getPresenterInfo", [this, refuse](const FakeRequest &request) {
        const QByteArray header = request.header("Authorization");
        const QString token = header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
        // The server knows its accounts' permissions; the token only names the account.
        const QString id = QJsonDocument::fromJson(QByteArray::fromBase64(token.section(QLatin1Char('.'), 1, 1).toLatin1(),
                                                                          QByteArray::Base64UrlEncoding))
                               .object()
                               .value("id")
                               .toString();
        Account *account = byId(id);
        if (!account)
            return FakeReply::withStatus(401);
        // A known account without the permission gets a refusal envelope, not an HTTP error. The
        // refusal text and presenterInfo are read at each request, so a test can change them in
        // between.
        if (!account->permissions.contains(kPresenterPermission))
            return refuse(presenterRefusal);
        return FakeReply::envelope(presenterInfo);
    });
}

// Does not look for duplicates: with two accounts of one user name, lookups by name find the
// first. The returned reference is to the stored element, so changes made through it last.
FakeAccounts::Account &FakeAccounts::addAccount(const QString &name, const QString &username, const QString &password,
                                                QList<int> permissions, bool verified)
{
    Account account;
    account.id = QStringLiteral("client-%1").arg(_nextId++);
    account.name = name;
    account.username = username;
    account.password = password;
    // An @ marks an email login, 102; anything else counts as mobile, 101. tokenFor names the user
    // claim by this.
    account.loginType = username.contains(QLatin1Char('@')) ? 102 : 101;
    account.verified = verified;
    account.permissions = std::move(permissions);
    _accounts.append(account);
    return _accounts.last();
}

FakeAccounts::Account *FakeAccounts::byUsername(const QString &username)
{
    for (Account &a : _accounts)
        if (a.username == username)
            return &a;
    return nullptr;
}

FakeAccounts::Account *FakeAccounts::byId(const QString &id)
{
    for (Account &a : _accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

// Empty both for an unknown user name and when no code is pending.
QString FakeAccounts::codeOf(const QString &username) const
{
    for (const Account &a : _accounts)
        if (a.username == username)
            return a.code;
    return {};
}

QString FakeAccounts::newCode()
{
    // Six digits that differ from one code to the next.
    ++_nextCode;
    // The counter is shared by all accounts. A count of 1 gives 315276; at 615 the sum is 1001114,
    // and right(6) keeps 001114, so the length stays six.
    return QStringLiteral("%1").arg(314159 + _nextCode * 1117, 6, 10, QLatin1Char('0')).right(6);
}

QString FakeAccounts::tokenFor(const Account &account) const
{
    QJsonArray permissions;
    for (int p : account.permissions)
        permissions.append(p);
    // Verification is the text "True" or "False" rather than a JSON boolean, and permissions is a
    // JSON array packed into a string, such as "[1,2]".
    QJsonObject claims{{"id", account.id},
                       {"isVerified", account.verified ? "True" : "False"},
                       {"name", account.name},
                       {"permissions", QString::fromUtf8(QJsonDocument(permissions).toJson(QJsonDocument::Compact))}};
    claims.insert(account.loginType == 102 ? QStringLiteral("email") : QStringLiteral("mobile"), account.username);
    return FakeApiServer::makeToken(3600, claims);
}

FakeReply FakeAccounts::issueLogin(Account &account)
{
    // Returns before touching the server, so the tokens of an earlier login stay current.
    if (!account.verified)
        return FakeReply::envelope(QJsonObject{{"jwtToken", ""}, {"refreshToken", ""}, {"id", account.id},
                                               {"isNotVerified", true}});
    const QString token = tokenFor(account);
    // Inserted before size() is read below, so the first token recorded gives a refresh token
    // ending in 1.
    _tokenOwner.insert(token, account.id);
    // The server holds one current login, so this one replaces the last, whichever account that
    // belonged to.
    _server.accessToken = token;
    _server.refreshToken = QStringLiteral("refresh-") + account.id + QLatin1Char('-') + QString::number(_tokenOwner.size());
    _server.userId = account.id;
    return FakeReply::envelope(QJsonObject{{"jwtToken", token},
                                           {"refreshToken", _server.refreshToken},
                                           {"id", account.id},
                                           {"isNotVerified", false}});
}
