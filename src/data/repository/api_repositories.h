/*
 * Offers the cinema, discount and remote configuration calls behind interfaces that callers can
 * hold without knowing the source. Their implementations are QObjects too, which lets each serve
 * as the context for the continuations on its answers. Cinema and discount reach the network
 * through a remote data source, whereas AppRepositoryImpl holds its service directly. The subtitle
 * pair is empty and is no QObject.
 */
#pragma once

#include "data/datasource/remote/api_remote_data_sources.h"

#include <QObject>

class CinemaRepository
{
public:
    virtual ~CinemaRepository() = default;
    virtual QFuture<Result<QList<MediaPost>>> search(const QString &text) = 0;
    virtual QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() = 0;
    virtual QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) = 0;
    virtual QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) = 0;
};

// Success with a value becomes a new result with code 200; anything else a
// failed result with the answer's message and code.
class CinemaRepositoryImpl : public QObject, public CinemaRepository
{
public:
    // A parent, when given, deletes this object, so it must not be owned by a smart pointer as
    // well.
    explicit CinemaRepositoryImpl(std::shared_ptr<CinemaRemoteDataSource> remote, QObject *parent = nullptr)
        : QObject(parent), _remote(std::move(remote)) {}
    QFuture<Result<QList<MediaPost>>> search(const QString &text) override;
    QFuture<Result<GetRecentPostResponseModel>> getRecentPosts() override;
    QFuture<Result<QList<MediaPost>>> getPagedPosts(EpisodeContentType type, int page) override;
    QFuture<Result<VeskSubtitle>> getSubtitle(qint64 id) override;

private:
    // Must not be null, since the calls go through it unchecked.
    std::shared_ptr<CinemaRemoteDataSource> _remote;
};

class DiscountRepository
{
public:
    virtual ~DiscountRepository() = default;
    virtual QFuture<Result<Presenter>> getPresenterInfo() = 0;
};

// Unlike the cinema repository, it does not rebuild the answer itself but leaves it to guardCall.
class DiscountRepositoryImpl : public QObject, public DiscountRepository
{
public:
    explicit DiscountRepositoryImpl(std::shared_ptr<DiscountRemoteDataSource> remote, QObject *parent = nullptr)
        : QObject(parent), _remote(std::move(remote)) {}
    QFuture<Result<Presenter>> getPresenterInfo() override;

private:
    std::shared_ptr<DiscountRemoteDataSource> _remote;
};

class AppRepository
{
public:
    virtual ~AppRepository() = default;
    virtual QFuture<Result<RemoteConfigModel>> getRemoteConfig() = 0;
};

class AppRepositoryImpl : public QObject, public AppRepository
{
public:
    // The same ownership rule holds here: either a parent or another owner, not both.
    explicit AppRepositoryImpl(std::shared_ptr<AppService> service, QObject *parent = nullptr)
        : QObject(parent), _service(std::move(service)) {}
    QFuture<Result<RemoteConfigModel>> getRemoteConfig() override;

private:
    std::shared_ptr<AppService> _service;
};

// Without operations.
class SubtitleRepository
{
public:
    virtual ~SubtitleRepository() = default;
};

class SubtitleRepositoryImpl : public SubtitleRepository
{
};
