#include "data/service/mock/service_mocks.h"

#include "core/util/json_file_helper.h"
#include "core/util/log.h"
#include "data/service/http/http_mock_adapter.h"
#include "data/service/service_support.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

using namespace service_support;

namespace {

const QString kMockFolder = QStringLiteral("assets/json/mock/");

// Reads the canned answer, registers it on the adapter for GET of `path`
// (again on every call), sends the request through the client and decodes the
// answer's envelope. A missing or malformed file fails the future.
// `edit`, when given, changes the canned answer on the pool thread that read it.
template<typename T>
QFuture<Result<T>> answer(const MockParts &parts, const QString &asset, const QString &path,
                          QList<QPair<QString, QString>> query, typename Result<T>::Converter convert,
                          std::function<void(const HttpResponse &)> onAnswer = {},
                          std::function<JsonValue(const JsonValue &)> edit = {})
{
    HttpClient *client = parts.client;
    HttpMockAdapter *adapter = parts.adapter;
    return parts.files->readFromFile(kMockFolder + asset)
        .then([edit](const JsonValue &json) { return edit ? edit(json) : json; })
        .then(client,
              [client, adapter, path, query, convert, onAnswer](const JsonValue &json) {
                  adapter->reply("GET", path, 200, json);
                  return client->fetch(get(path, query)).then(client, [convert, onAnswer](const HttpResponse &response) {
                      if (onAnswer)
                          onAnswer(response);
                      return Result<T>::fromJson(envelopeOf(response, Body::Json), convert);
                  });
              })
        .unwrap();
}

} // namespace

QFuture<Result<ResponseModelLogin>> AuthServiceMock::login(const RequestModelLogin &)
{
    return answer<ResponseModelLogin>(_parts, QStringLiteral("auth/client_login_success.json"),
                                      QStringLiteral("/api/client/login"), {}, recordConverter<ResponseModelLogin>());
}

QFuture<Result<ResponseModelSignup>> AuthServiceMock::signup(const RequestModelSignup &)
{
    return answer<ResponseModelSignup>(_parts, QStringLiteral("auth/client_signup_success.json"),
                                       QStringLiteral("/api/client/signup"), {}, recordConverter<ResponseModelSignup>());
}

QFuture<Result<ResponseModelLogin>> AuthServiceMock::signupVerify(const RequestModelSignupVerify &)
{
    return answer<ResponseModelLogin>(_parts, QStringLiteral("auth/client_signup_verify_success.json"),
                                      QStringLiteral("/api/client/signupVerify"), {},
                                      recordConverter<ResponseModelLogin>());
}

QFuture<Result<Empty>> AuthServiceMock::resendVerifyCode(const RequestModelResendVerifyCode &)
{
    return answer<Empty>(_parts, QStringLiteral("auth/client_logout.json"), QStringLiteral("/api/client/ResendVerifyCode"),
                         {}, emptyConverter());
}

QFuture<Result<ResponseModelSignup>> AuthServiceMock::forgetPassword(const RequestModelForgetPassword &)
{
    return answer<ResponseModelSignup>(_parts, QStringLiteral("auth/client_forgetpassword_success.json"),
                                       QStringLiteral("/api/client/forgetPassword"), {},
                                       recordConverter<ResponseModelSignup>());
}

QFuture<Result<ResponseModelLogin>> AuthServiceMock::resetPassword(const RequestModelResetPassword &)
{
    return answer<ResponseModelLogin>(_parts, QStringLiteral("auth/client_resetpassword_success.json"),
                                      QStringLiteral("/api/client/resetPassword"), {},
                                      recordConverter<ResponseModelLogin>());
}

QFuture<Result<Empty>> AuthServiceMock::logout(const RequestModelLogout &)
{
    return answer<Empty>(_parts, QStringLiteral("auth/client_logout.json"), QStringLiteral("/api/client/logout"), {},
                         emptyConverter());
}

QFuture<Result<ResponseModelRefreshAuthToken>> AuthTokenServiceMock::refreshAuthToken(const RequestModelRefreshAuthToken &)
{
    return answer<ResponseModelRefreshAuthToken>(_parts, QStringLiteral("auth/refresh_auth_token_response.json"),
                                                 QStringLiteral("/auth/refreshToken"), {},
                                                 recordConverter<ResponseModelRefreshAuthToken>());
}

QFuture<Result<GetRecentPostResponseModel>> CinemaServiceMock::getRecentPosts()
{
    return answer<GetRecentPostResponseModel>(_parts, QStringLiteral("cinema/api_cinema_post_getrecent.json"),
                                              QStringLiteral("/api/cinema/post/GetRecent"), {},
                                              recordConverter<GetRecentPostResponseModel>());
}

QFuture<Result<QList<MediaPost>>> CinemaServiceMock::search(const QString &text)
{
    return answer<QList<MediaPost>>(_parts, QStringLiteral("cinema/api_cinema_post_search.json"),
                                    QStringLiteral("/api/cinema/post/search"), {{QStringLiteral("text"), text}},
                                    listConverter<MediaPost>());
}

QFuture<Result<QList<MediaPost>>> CinemaServiceMock::getPagedPosts(EpisodeContentType type, int page)
{
    return answer<QList<MediaPost>>(
        _parts, QStringLiteral("cinema/api_cinema_post_pagedsearch.json"), QStringLiteral("/api/cinema/post/pagedsearch"),
        {{QStringLiteral("type"), QString::number(static_cast<int>(type))}, {QStringLiteral("page"), QString::number(page)}},
        listConverter<MediaPost>());
}

QFuture<Result<VeskSubtitle>> CinemaServiceMock::getSubtitle(qint64 id)
{
    // The canned path keeps the capital S of the server's route.
    return answer<VeskSubtitle>(_parts, QStringLiteral("cinema/api_cinema_subtitle_getdetails.json"),
                                QStringLiteral("/api/cinema/Subtitle/getdetails"), {{QStringLiteral("id"), QString::number(id)}},
                                recordConverter<VeskSubtitle>());
}

QFuture<Result<DictionaryEntry>> DictionaryServiceMock::getEntry(qint64 id)
{
    return answer<DictionaryEntry>(_parts, QStringLiteral("dictionary/get_entry.json"),
                                   QStringLiteral("/api/dictionary/entry?id=") + QString::number(id), {},
                                   recordConverter<DictionaryEntry>());
}

QFuture<Result<Presenter>> DiscountServiceMock::getPresenterInfo()
{
    return answer<Presenter>(_parts, QStringLiteral("discount/get_presenter_info.json"),
                             QStringLiteral("/api/discount/getPresenterInfo"), {}, recordConverter<Presenter>());
}

QFuture<Result<RemoteConfigModel>> AppServiceMock::getRemoteConfig()
{
    return answer<RemoteConfigModel>(_parts, QStringLiteral("config/setting.json"),
                                     QStringLiteral("/api/config/setting?platform=") + QString::number(_platformType), {},
                                     recordConverter<RemoteConfigModel>());
}

JsonValue MakhzanServiceMock::sealBaseAddresses(const JsonValue &answer, const QString &cannedHost,
                                               const QByteArray &keyPem)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("the canned movie source's key cannot be read");
    auto seal = [&key](const QString &text) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                        &EVP_PKEY_CTX_free);
        const QByteArray plain = text.toUtf8();
        const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
        size_t length = 0;
        if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0
            || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
            || EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, size_t(plain.size())) <= 0)
            throw std::runtime_error("the canned movie source's address cannot be encrypted");
        QByteArray sealed(qsizetype(length), Qt::Uninitialized);
        if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(sealed.data()), &length, in,
                             size_t(plain.size()))
            <= 0)
            throw std::runtime_error("the canned movie source's address cannot be encrypted");
        sealed.truncate(qsizetype(length));
        return QString::fromLatin1(sealed.toBase64());
    };

    JsonValue sealed = answer;
    const JsonValue &value = answer[QStringLiteral("v")];
    if (!value.isObject() || !value[QStringLiteral("s")].isArray())
        return sealed;
    JsonValue::Array addresses;
    for (const JsonValue &address : value[QStringLiteral("s")].toArray()) {
        JsonValue a = address;
        if (address.isObject() && address[QStringLiteral("a")].isString())
            a.insert(QStringLiteral("a"), seal(cannedHost + address[QStringLiteral("a")].toString()));
        addresses.push_back(std::move(a));
    }
    JsonValue v = value;
    v.insert(QStringLiteral("s"), JsonValue(std::move(addresses)));
    sealed.insert(QStringLiteral("v"), std::move(v));
    return sealed;
}

QFuture<Result<MakhzanBaseInfo>> MakhzanServiceMock::getBaseInfo(const QString &serverAddress)
{
    // Read and encrypted on the pool, like the asset itself.
    auto edit = [host = _cannedHost, keyFile = _keyFile](const JsonValue &json) {
        QFile key(keyFile);
        if (!key.open(QIODevice::ReadOnly))
            throw std::runtime_error("the canned movie source's key is missing: " + keyFile.toStdString());
        return sealBaseAddresses(json, host, key.readAll());
    };
    // The canned answer is the JSON object itself, not a text holding it.
    return answer<MakhzanBaseInfo>(_parts, QStringLiteral("makhzan/api_makhzan_base_info.json"),
                                   serverAddress + QStringLiteral("/base/info"), {}, recordConverter<MakhzanBaseInfo>(),
                                   [](const HttpResponse &response) {
                                       Log::i(response.isJson() ? QString::fromUtf8(response.json().toJsonText())
                                                                : response.textBody);
                                   },
                                   edit);
}

QFuture<Result<QList<DownloadLink>>> MakhzanServiceMock::getDownloadLinks(const QString &serverAddress, qint64 id)
{
    return answer<QList<DownloadLink>>(_parts, QStringLiteral("makhzan/api_makhzan_getdownloadlinks.json"),
                                       serverAddress + QStringLiteral("/content/") + QString::number(id), {},
                                       listConverter<DownloadLink>());
}
