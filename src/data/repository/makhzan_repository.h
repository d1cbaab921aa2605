/*
 * Describes the movie-source repository, an interface and the class behind it, and what it is
 * given from outside: the remote source, calls that read and write the stored server record, and a
 * provider of the decrypter. Results arrive as futures, and the record saved by checkMakhzan is
 * what updateMakhzan and getDownloadLinks start from.
 */
#pragma once

#include "core/models/download_link.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/result.h"
#include "data/datasource/remote/api_remote_data_sources.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// A forward declaration is enough, as the type is named here only behind a shared_ptr.
class RsaEncrypter;

class MakhzanRepository
{
public:
    virtual ~MakhzanRepository() = default;
    virtual QFuture<std::optional<MakhzanBaseInfo>> getSavedMakhzan() = 0;
    virtual QFuture<Result<MakhzanBaseInfo>> updateMakhzan() = 0;
    virtual QFuture<Result<MakhzanBaseInfo>> checkMakhzan(const QString &serverAddress) = 0;
    virtual QFuture<Result<QList<DownloadLink>>> getDownloadLinks(qint64 id) = 0;
};

// The movie-source server's information lives under key 1 of the box
// "makhzanBaseInfo"; the store is reached through these two calls.
struct MakhzanInfoStore
{
    // Gives nullopt when no server has been saved yet.
    std::function<std::optional<MakhzanBaseInfo>()> read;
    // The future has to end only once the record can be read back, as storeAnswer does so next.
    std::function<QFuture<void>(const MakhzanBaseInfo &)> write;
};

class MakhzanRepositoryImpl : public QObject, public MakhzanRepository
{
public:
    static constexpr int kInfoKey = 1;
    // Built once, off the UI thread; fails when the private-key setting is not an RSA private key.
    using EncrypterProvider = std::function<QFuture<std::shared_ptr<const RsaEncrypter>>()>;

    MakhzanRepositoryImpl(std::shared_ptr<MakhzanRemoteDataSource> remote, EncrypterProvider encrypter,
                          MakhzanInfoStore store, QObject *parent = nullptr);

    QFuture<std::optional<MakhzanBaseInfo>> getSavedMakhzan() override;
    QFuture<Result<MakhzanBaseInfo>> updateMakhzan() override;
    QFuture<Result<MakhzanBaseInfo>> checkMakhzan(const QString &serverAddress) override;
    QFuture<Result<QList<DownloadLink>>> getDownloadLinks(qint64 id) override;

private:
    QFuture<Result<MakhzanBaseInfo>> storeAnswer(const Result<MakhzanBaseInfo> &answer, std::optional<QString> serverAddress);

    std::shared_ptr<MakhzanRemoteDataSource> _remote;
    EncrypterProvider _encrypter;
    MakhzanInfoStore _store;
    // Number of the newest checkMakhzan request; an answer to an earlier one is not stored.
    quint64 _latestCheck = 0;
};
