#pragma once

#include "data/service/api_services.h"
#include "data/service/auth_service.h"

#include <memory>

class HttpClient;
class HttpMockAdapter;
class JsonFileHelper;

// The services of the "test" environment: every operation answers from a JSON
// file among the assets ("assets/json/mock/..."), handed to the client's mock
// adapter, so the request still passes through the client, its interceptors
// and its logger and is decoded as the real service decodes it. The request
// records are not sent.

// What each mock holds: its client, the adapter bound to that client, the file reader.
struct MockParts
{
    HttpClient *client = nullptr;
    HttpMockAdapter *adapter = nullptr;
    std::shared_ptr<const JsonFileHelper> files;
};

class AuthServiceMock : public AuthService
{
public:
    explicit AuthServiceMock(MockParts parts) : _parts(std::move(parts)) {}
    QFuture<Result<ResponseModelLogin>> login(const RequestModelLogin &request) override;
    QFuture<Result<ResponseModelSignup>> signup(const RequestModelSignup &request) override;
    QFuture<Result<ResponseModelLogin>> signupVerify(const RequestModelSignupVerify &request) override;
    QFuture<Result<Empty>> resendVerifyCode(const RequestModelResendVerifyCode &request) override;
    QFuture<Result<ResponseModelSignup>> forgetPassword(const RequestModelForgetPassword &request) override;
    QFuture<Result<ResponseModelLogin>> resetPassword(const RequestModelResetPassword &request) override;
    QFuture<Result<Empty>> logout(const RequestModelLogout &request) override;

private:
    MockParts _parts;
};

class AuthTokenServiceMock : public AuthTokenService
{
public:
    explicit AuthTokenServiceMock(MockParts parts) : _parts(std::move(parts)) {}
    QFuture<Result<ResponseModelRefreshAuthToken>> refreshAuthToken(const RequestModelRefreshAuthToken &request) override;

private:
    MockParts _parts;
};

class CinemaServiceMock : public CinemaService
{
public:
    explicit CinemaServiceMock(MockParts parts) : _parts(std::move(parts)) {}
    QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() override;
    QFuture<Result<QList<MediaPost>>> search(const QString &text) override;
    QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) override;
    QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) override;

private:
    MockParts _parts;
};

class DictionaryServiceMock : public DictionaryService
{
public:
    explicit DictionaryServiceMock(MockParts parts) : _parts(std::move(parts)) {}
    QFuture<Result<DictionaryEntry>> getEntry(qint64 id) override;

private:
    MockParts _parts;
};

class DiscountServiceMock : public DiscountService
{
public:
    explicit DiscountServiceMock(MockParts parts) : _parts(std::move(parts)) {}
    QFuture<Result<Presenter>> getPresenterInfo() override;

private:
    MockParts _parts;
};

class AppServiceMock : public AppService
{
public:
    explicit AppServiceMock(MockParts parts, int platformType = 2) : _parts(std::move(parts)), _platformType(platformType) {}
    QFuture<Result<RemoteConfigModel>> getRemoteConfig() override;

private:
    MockParts _parts;
    int _platformType;
};

// The canned movie source's films are served by the program itself on a
// loopback port known only once it listens (CannedContentServer): the canned
// base information holds each base address as a path on that server, and the
// mock answers with the full address encrypted for the "test" key pair
// (`keyFile`, made at build time), as the real server sends its addresses. The
// link tails were encrypted at build time.
class MakhzanServiceMock : public MakhzanService
{
public:
    MakhzanServiceMock(MockParts parts, QString cannedHost, QString keyFile)
        : _parts(std::move(parts)), _cannedHost(std::move(cannedHost)), _keyFile(std::move(keyFile))
    {
    }
    QFuture<Result<MakhzanBaseInfo>> getBaseInfo(const QString &serverAddress) override;
    QFuture<Result<QList<DownloadLink>>> getDownloadLinks(const QString &serverAddress, qint64 id) override;

    // The answer with each base address's "a" (a path on `cannedHost`) replaced
    // by the Base64 of the full address encrypted for the key in `keyPem`
    // (RSA, PKCS#1 v1.5). Throws std::runtime_error for a key it cannot use.
    static JsonValue sealBaseAddresses(const JsonValue &answer, const QString &cannedHost, const QByteArray &keyPem);

private:
    MockParts _parts;
    QString _cannedHost;
    QString _keyFile;
};

class SubtitleServiceMock : public SubtitleService
{
};
