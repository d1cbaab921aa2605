/*
 * Interfaces for the app's remote calls, one per area of the server, each call giving a future of
 * a Result. Callers depend on these classes alone, so the HTTP versions in api_services_impl.h can
 * be exchanged for others.
 */
#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/download_link.h"
#include "core/models/episode_content_type.h"
#include "core/models/get_recent_post_response_model.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/media_post.h"
#include "core/models/presenter.h"
#include "core/models/remote_config_model.h"
#include "core/models/result.h"
#include "core/models/vesk_subtitle.h"

#include <QFuture>
#include <QList>

class CinemaService
{
public:
    // Virtual, so an implementation can be deleted through a pointer to its interface.
    virtual ~CinemaService() = default;
    virtual QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() = 0;
    virtual QFuture<Result<QList<MediaPost>>> search(const QString &text) = 0;
    virtual QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) = 0;
    virtual QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) = 0;
};

class DictionaryService
{
public:
    virtual ~DictionaryService() = default;
    virtual QFuture<Result<DictionaryEntry>> getEntry(qint64 id) = 0;
};

class DiscountService
{
public:
    virtual ~DiscountService() = default;
    virtual QFuture<Result<Presenter>> getPresenterInfo() = 0;
};

class AppService
{
public:
    virtual ~AppService() = default;
    virtual QFuture<Result<RemoteConfigModel>> getRemoteConfig() = 0;
};

// Both calls take the server's address, because the movie source can change at run time.
class MakhzanService
{
public:
    virtual ~MakhzanService() = default;
    virtual QFuture<Result<MakhzanBaseInfo>> getBaseInfo(const QString &serverAddress) = 0;
    virtual QFuture<Result<QList<DownloadLink>>> getDownloadLinks(const QString &serverAddress, qint64 id) = 0;
};

// Without operations.
class SubtitleService
{
public:
    // Subtitles are fetched through CinemaService::getSubtitle.
    virtual ~SubtitleService() = default;
};
