/*
 * Fetches and keeps the movie-source server's base information and turns that server's encrypted
 * download links into web addresses. checkMakhzan and updateMakhzan both ask the server and pass
 * the answer to storeAnswer, which saves it with the address that was asked. getDownloadLinks
 * needs that saved record twice: for the server to ask and for the base addresses that complete
 * the links. Decryption runs on the thread pool, and its outcome comes back to this object's
 * thread. Errors in these three calls end in report and a failed Result.
 */
#include "data/repository/makhzan_repository.h"

#include "core/util/snack_bar_helper.h"
#include "data/repository/repository_support.h"
#include "data/service/crypto/rsa_encrypter.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

using namespace repository_support;
using namespace vesk_future;

namespace {

class NoMovieSourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Errors travel as data out of the pool and are raised on the caller's thread
// with their own type.
struct Decrypted
{
    // Filled in only when error stays empty.
    Result<QList<DownloadLink>> answer;
    std::string error;
};

// An address of nothing but white space counts as missing, just like nullopt.
bool hasAddress(const std::optional<QString> &address)
{
    return address && !address->trimmed().isEmpty();
}

} // namespace

MakhzanRepositoryImpl::MakhzanRepositoryImpl(std::shared_ptr<MakhzanRemoteDataSource> remote,
                                             EncrypterProvider encrypter, MakhzanInfoStore store, QObject *parent)
    : QObject(parent)
    , _remote(std::move(remote))
    , _encrypter(std::move(encrypter))
    , _store(std::move(store))
{
}

QFuture<std::optional<MakhzanBaseInfo>> MakhzanRepositoryImpl::getSavedMakhzan()
{
    return guarded<std::optional<MakhzanBaseInfo>>([&] { return ready(_store.read()); });
}

// Saves a good answer and passes a failed one on without touching the store, so the last good
// record survives a refusal by the server.
QFuture<Result<MakhzanBaseInfo>> MakhzanRepositoryImpl::storeAnswer(const Result<MakhzanBaseInfo> &answer,
                                                                    std::optional<QString> serverAddress)
{
    using R = Result<MakhzanBaseInfo>;
    if (!answer.isSuccess || !answer.value)
        return ready(R::failedFrom(answer));
    MakhzanBaseInfo info = *answer.value;
    logSuccess(QStringLiteral("check source is  success ") + QString::number(info.addresses.size()));
    // The address asked replaces whatever the answer carries, because updateMakhzan and
    // getDownloadLinks later read it from the store to know which server to call.
    info.serverAddress = std::move(serverAddress);
    // The read-back waits for the write and serves the log alone; the caller gets the info that
    // was sent to the store.
    return thenAsync<R>(_store.write(info), this, [this, info] {
        const auto stored = _store.read();
        logSuccess(QStringLiteral("baseInfo ") + (stored ? stored->toString() : QStringLiteral("null")));
        return ready(R::succeeded(info));
    });
}

QFuture<Result<MakhzanBaseInfo>> MakhzanRepositoryImpl::checkMakhzan(const QString &serverAddress)
{
    using R = Result<MakhzanBaseInfo>;
    return guardCall<MakhzanBaseInfo>(this, OnError::LogOnly, [&] {
        // An empty address would send a request to nowhere.
        if (!hasAddress(serverAddress))
            throw NoMovieSourceError("checkMakhzan: no movie-source address");
        // Only the latest check may store: an earlier one that answers later
        // would put back an address the learner has replaced.
        const quint64 check = ++_latestCheck;
        return thenAsync<R>(_remote->getBaseInfo(serverAddress), this, [this, serverAddress, check](const R &answer) {
            // With a slow check 1 for one server and a later check 2 for another, _latestCheck is
            // 2, so answer 1 is dropped when it arrives. The counter is raised after the address
            // test, so an empty address does not cancel a check under way.
            if (check != _latestCheck) {
                logInfo(QStringLiteral("checkMakhzan: overtaken by a later check, not stored"));
                return ready(R::caught());
            }
            return storeAnswer(answer, serverAddress);
        });
    });
}

// Asks the saved server again and overwrites the stored record; unlike in checkMakhzan, a failed
// request also shows a snack bar.
QFuture<Result<MakhzanBaseInfo>> MakhzanRepositoryImpl::updateMakhzan()
{
    using R = Result<MakhzanBaseInfo>;
    std::optional<MakhzanBaseInfo> saved;
    try {
        saved = _store.read();
    } catch (...) {
        report(std::current_exception(), OnError::StandardHttpMessage);
        return ready(R::caught());
    }
    // Nothing stored, or nothing to ask: fail quietly without a request.
    if (!saved || !hasAddress(saved->serverAddress))
        return ready(R::caught());
    const QString address = *saved->serverAddress;
    return guardCall<MakhzanBaseInfo>(this, OnError::StandardHttpMessage, [&] {
        return thenAsync<R>(_remote->getBaseInfo(address), this,
                            [this, address](const R &answer) { return storeAnswer(answer, address); });
    });
}

QFuture<Result<QList<DownloadLink>>> MakhzanRepositoryImpl::getDownloadLinks(qint64 id)
{
    using R = Result<QList<DownloadLink>>;
    std::optional<MakhzanBaseInfo> saved;
    try {
        saved = _store.read();
    } catch (...) {
        report(std::current_exception(), OnError::LogOnly);
        return ready(R::caught());
    }
    if (!saved || !hasAddress(saved->serverAddress))
        return ready(R::caught(SnackBarHelper::text("error_message_makhzan_notfound")));
    // The request and the decryption share this one copy, so a record saved in between cannot pair
    // the links with another server's base addresses.
    const MakhzanBaseInfo info = *saved;
    logInfo(QStringLiteral("makhzanBaseInfo ") + info.toJson().toMapText());
    return guardCall<QList<DownloadLink>>(this, OnError::LogOnly, [&] {
        using Key = std::shared_ptr<const RsaEncrypter>;
        auto answered = _remote->getDownloadLinks(*info.serverAddress, id);
        return thenAsync<R>(answered, this, [this, info](R answer) -> QFuture<R> {
            logInfo(QStringLiteral("_makhzanRemoteDataSource.getDownloadLinks ")
                    + (answer.value ? QString::number(answer.value->size()) : QStringLiteral("null")));
            // A refusal by the server goes back as it came, before a key is asked for.
            if (!answer.isSuccess || !answer.value)
                return ready(answer);
            // RSA is slow: the links are decrypted on the thread pool, each base address once.
            return _encrypter()
                .then(QtFuture::Launch::Async, [info, answer](const Key &encrypter) mutable {
                    Decrypted out;
                    // A provider whose future fails skips this step altogether; this test covers
                    // one that succeeds with a null pointer.
                    if (!encrypter) {
                        out.error = "no RSA key is set up";
                        return out;
                    }
                    try {
                        QHash<qint64, QString> bases; // each code's base address, decrypted once
                        QList<DownloadLink> playable;
                        // Each link is a copy, so answer keeps the encrypted text until the whole
                        // list is built. An RsaError from one link ends the loop and fails the
                        // whole call, while an unknown code costs only that link.
                        for (DownloadLink link : *answer.value) {
                            const auto base
                                = std::find_if(info.addresses.cbegin(), info.addresses.cend(),
                                               [&](const MakhzanAddress &a) { return a.code == link.addressCode; });
                            // A link without its base address is no address at all: it is left out.
                            if (base == info.addresses.cend())
                                continue;
                            logInfo(QStringLiteral("encriptedAddress before try ") + base->address);
                            // Ten links over two codes cost 2 + 10 = 12 RSA decryptions this way
                            // instead of 20.
                            auto known = bases.constFind(base->code);
                            if (known == bases.cend())
                                known = bases.insert(base->code, encrypter->decrypt64(base->address));
                            // The decrypted addresses are the user's access to the films: never logged.
                            const QString tail = encrypter->decrypt64(link.link);
                            const auto address = movieAddress(*known, tail);
                            if (!address) {
                                // Text that is not a web address (a file, a bare path, the
                                // player's own schemes) is not offered; bytes that are not
                                // text at all mean the key is wrong.
                                if (!isPlainText(*known) || !isPlainText(tail))
                                    throw RsaError("a decrypted movie link is no address (wrong key?)");
                                logInfo(QStringLiteral("a movie link that is not a web address is left out"));
                                continue;
                            }
                            link.link = *address;
                            playable.append(link);
                        }
                        // The list may be empty by now, for instance when no code matched, and the
                        // result still counts as a success.
                        answer.value = playable;
                        out.answer = answer;
                    } catch (const RsaError &error) {
                        out.error = error.what();
                    }
                    return out;
                })
                .then(this, [](const Decrypted &decrypted) {
                    // The error has to be tested first: after a failure answer was never filled
                    // in, and the log line below reads its list.
                    if (!decrypted.error.empty())
                        throw RsaError(decrypted.error);
                    logInfo(QStringLiteral("getDownloadLinks ") + QString::number(decrypted.answer.value->size())
                            + QStringLiteral(" links"));
                    return decrypted.answer;
                });
        });
    });
}
