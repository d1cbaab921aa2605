/*
 * Carries out the remote calls by describing each as one request plus a converter and handing both
 * to fetchResult. recordConverter serves answers that hold a single object and listConverter those
 * that hold a list. Cinema, dictionary, discount and config calls name only a path; the
 * movie-source calls put the server's address in front and ask for Body::JsonInText.
 */
#include "data/service/api_services_impl.h"

#include "data/service/service_support.h"

using namespace service_support;

QFuture<Result<GetRecentPostResponseModel>> CinemaServiceImpl::getRecentPosts()
{
    return fetchResult<GetRecentPostResponseModel>(_client, get(QStringLiteral("/api/cinema/post/GetRecent")),
                                                   recordConverter<GetRecentPostResponseModel>());
}

QFuture<Result<QList<MediaPost>>> CinemaServiceImpl::search(const QString &text)
{
    // The text is given as a separate parameter: pasted into the path, a typed & or # would cut
    // the query short.
    return fetchResult<QList<MediaPost>>(_client, get(QStringLiteral("/api/cinema/post/search"), {{"text", text}}),
                                         listConverter<MediaPost>());
}

QFuture<Result<QList<MediaPost>>> CinemaServiceImpl::getPagedPosts(EpisodeContentType type, int page)
{
    // The enum is sent as its number, so renumbering EpisodeContentType changes what the server is
    // asked for.
    return fetchResult<QList<MediaPost>>(
        _client,
        get(QStringLiteral("/api/cinema/post/pagedsearch"),
            {{"type", QString::number(static_cast<int>(type))}, {"page", QString::number(page)}}),
        listConverter<MediaPost>());
}

QFuture<Result<VeskSubtitle>> CinemaServiceImpl::getSubtitle(qint64 id)
{
    return fetchResult<VeskSubtitle>(_client,
                                     get(QStringLiteral("/api/cinema/subtitle/getdetails"), {{"id", QString::number(id)}}),
                                     recordConverter<VeskSubtitle>());
}

QFuture<Result<DictionaryEntry>> DictionaryServiceImpl::getEntry(qint64 id)
{
    return fetchResult<DictionaryEntry>(_client, get(QStringLiteral("/api/dictionary/entry?id=") + QString::number(id)),
                                        recordConverter<DictionaryEntry>());
}

QFuture<Result<Presenter>> DiscountServiceImpl::getPresenterInfo()
{
    return fetchResult<Presenter>(_client, get(QStringLiteral("/api/discount/getPresenterInfo")),
                                  recordConverter<Presenter>());
}

QFuture<Result<RemoteConfigModel>> AppServiceImpl::getRemoteConfig()
{
    // With the default platform type 2 the path ends in platform=2.
    return fetchResult<RemoteConfigModel>(
        _client, get(QStringLiteral("/api/config/setting?platform=") + QString::number(_platformType)),
        recordConverter<RemoteConfigModel>());
}

QFuture<Result<MakhzanBaseInfo>> MakhzanServiceImpl::getBaseInfo(const QString &serverAddress)
{
    // The address is joined as it stands, so it needs its scheme and no slash at the end.
    return fetchResult<MakhzanBaseInfo>(_client, get(serverAddress + QStringLiteral("/base/info")),
                                        recordConverter<MakhzanBaseInfo>(), Body::JsonInText);
}

QFuture<Result<QList<DownloadLink>>> MakhzanServiceImpl::getDownloadLinks(const QString &serverAddress, qint64 id)
{
    // Id 42 asks for /content/42. The links that come back are still encrypted;
    // MakhzanRepositoryImpl decrypts them.
    return fetchResult<QList<DownloadLink>>(_client,
                                            get(serverAddress + QStringLiteral("/content/") + QString::number(id)),
                                            listConverter<DownloadLink>(), Body::JsonInText);
}
