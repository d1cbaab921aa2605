/*
 * Puts an interface and a thin implementation between the repositories and the remote services,
 * one pair for each API area. Apart from the empty subtitle pair, an implementation shares
 * ownership of its service and returns the very future the service gave it. An exception thrown
 * during the call therefore leaves at once, while one held in the future stays there for whoever
 * reads it.
 */
#pragma once

#include "data/service/api_services.h"

#include <memory>

// Each forwards its calls to the service unchanged; nothing is caught.

class CinemaRemoteDataSource
{
public:
    // Lets an implementation be deleted through a pointer to the interface.
    virtual ~CinemaRemoteDataSource() = default;
    virtual QFuture<Result<QList<MediaPost>>> search(const QString &text) = 0;
    virtual QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() = 0;
    // The page number is not checked here or in CinemaRepositoryImpl, so its valid range is up to
    // the service.
    virtual QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) = 0;
    virtual QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) = 0;
};

class CinemaRemoteDataSourceImpl : public CinemaRemoteDataSource
{
public:
    // The service must not be null, because the calls dereference it without a check.
    explicit CinemaRemoteDataSourceImpl(std::shared_ptr<CinemaService> service) : _service(std::move(service)) {}
    QFuture<Result<QList<MediaPost>>> search(const QString &text) override { return _service->search(text); }
    QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() override { return _service->getRecentPosts(); }
    QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) override
    {
        return _service->getPagedPosts(type, page);
    }
    QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) override { return _service->getSubtitle(id); }

private:
    // Keeps the service alive as long as this object; a future already handed out does not extend
    // that.
    std::shared_ptr<CinemaService> _service;
};

class DictionaryRemoteDataSource
{
public:
    virtual ~DictionaryRemoteDataSource() = default;
    virtual QFuture<Result<DictionaryEntry>> getEntry(qint64 id) = 0;
};

class DictionaryRemoteDataSourceImpl : public DictionaryRemoteDataSource
{
public:
    // Needs a non-null service as well, since getEntry uses it directly.
    explicit DictionaryRemoteDataSourceImpl(std::shared_ptr<DictionaryService> service) : _service(std::move(service)) {}
    QFuture<Result<DictionaryEntry>> getEntry(qint64 id) override { return _service->getEntry(id); }

private:
    std::shared_ptr<DictionaryService> _service;
};

// DiscountRepositoryImpl makes this call inside guardCall, which is where its failures are dealt
// with.
class DiscountRemoteDataSource
{
public:
    virtual ~DiscountRemoteDataSource() = default;
    virtual QFuture<Result<Presenter>> getPresenterInfo() = 0;
};

class DiscountRemoteDataSourceImpl : public DiscountRemoteDataSource
{
public:
    explicit DiscountRemoteDataSourceImpl(std::shared_ptr<DiscountService> service) : _service(std::move(service)) {}
    QFuture<Result<Presenter>> getPresenterInfo() override { return _service->getPresenterInfo(); }

private:
    std::shared_ptr<DiscountService> _service;
};

// Both calls take the server address, so one object can ask different servers; the address is not
// remembered between calls.
class MakhzanRemoteDataSource
{
public:
    virtual ~MakhzanRemoteDataSource() = default;
    virtual QFuture<Result<MakhzanBaseInfo>> getBaseInfo(const QString &serverAddress) = 0;
    virtual QFuture<Result<QList<DownloadLink>>> getDownloadLinks(const QString &serverAddress, qint64 id) = 0;
};

class MakhzanRemoteDataSourceImpl : public MakhzanRemoteDataSource
{
public:
    // Takes only the service, which must not be null; no default server address is set here.
    explicit MakhzanRemoteDataSourceImpl(std::shared_ptr<MakhzanService> service) : _service(std::move(service)) {}
    QFuture<Result<MakhzanBaseInfo>> getBaseInfo(const QString &serverAddress) override
    {
        return _service->getBaseInfo(serverAddress);
    }
    QFuture<Result<QList<DownloadLink>>> getDownloadLinks(const QString &serverAddress, qint64 id) override
    {
        return _service->getDownloadLinks(serverAddress, id);
    }

private:
    std::shared_ptr<MakhzanService> _service;
};

// Without operations.
class SubtitleRemoteDataSource
{
public:
    virtual ~SubtitleRemoteDataSource() = default;
};

// Takes no service, as there is nothing to forward, so a default-constructed object is complete.
class SubtitleRemoteDataSourceImpl : public SubtitleRemoteDataSource
{
};
