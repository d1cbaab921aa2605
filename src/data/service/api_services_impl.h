/*
 * Declares the HTTP versions of the service interfaces. Apart from SubtitleServiceImpl, each holds
 * a pointer to the HttpClient that carries its requests, and AppServiceImpl adds a platform
 * number. The client is not owned: it is never deleted here and has to outlive the service.
 */
#pragma once

#include "data/service/api_services.h"

// Only pointers to the client are held, so its header is not needed here.
class HttpClient;

class CinemaServiceImpl : public CinemaService
{
public:
    explicit CinemaServiceImpl(HttpClient *client) : _client(client) {}
    QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() override;
    QFuture<Result<QList<MediaPost>>> search(const QString &text) override;
    QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) override;
    QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) override;

private:
    HttpClient *_client;
};

class DictionaryServiceImpl : public DictionaryService
{
public:
    explicit DictionaryServiceImpl(HttpClient *client) : _client(client) {}
    QFuture<Result<DictionaryEntry>> getEntry(qint64 id) override;

private:
    HttpClient *_client;
};

class DiscountServiceImpl : public DiscountService
{
public:
    explicit DiscountServiceImpl(HttpClient *client) : _client(client) {}
    QFuture<Result<Presenter>> getPresenterInfo() override;

private:
    HttpClient *_client;
};

class AppServiceImpl : public AppService
{
public:
    // `platformType` is Constants.PLATFORM_TYPE (2 at run time).
    explicit AppServiceImpl(HttpClient *client, int platformType = 2) : _client(client), _platformType(platformType) {}
    QFuture<Result<RemoteConfigModel>> getRemoteConfig() override;

private:
    HttpClient *_client;
    // Sent as the platform parameter of getRemoteConfig.
    int _platformType;
};

// The movie-source server: absolute addresses through "makhzanDio"; its answers
// arrive as text holding the JSON envelope.
class MakhzanServiceImpl : public MakhzanService
{
public:
    explicit MakhzanServiceImpl(HttpClient *makhzanDio) : _client(makhzanDio) {}
    QFuture<Result<MakhzanBaseInfo>> getBaseInfo(const QString &serverAddress) override;
    QFuture<Result<QList<DownloadLink>>> getDownloadLinks(const QString &serverAddress, qint64 id) override;

private:
    // Has to be a client that accepts absolute addresses, since the server's address comes with
    // each call.
    HttpClient *_client;
};

class SubtitleServiceImpl : public SubtitleService
{
};
