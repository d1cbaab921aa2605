#pragma once

#include "store/binary/type_registry.h"
#include "store/box/box.h"

#include <QFuture>
#include <QHash>
#include <QPromise>

#include <mutex>

class BackendManager;
class KestoCipher;

// A failure the store met on its own, with no caller to hand it to (a compaction after a write
// that succeeded).
struct KestoProblem
{
    QString box;
    QString message;
    bool diskFull = false;
};

// The store object: the home directory of all boxes, the type registry, and the open boxes by
// lower-cased name. `Kesto` is the program's instance; tests may make their own.
class KestoImpl : public TypeRegistryImpl
{
public:
    KestoImpl();
    ~KestoImpl() override;

    static KestoImpl &instance();

    // Sets the home path; `manager` replaces the default backend manager (tests inject file faults).
    void init(const QString &path, std::shared_ptr<BackendManager> manager = {});
    QString homePath() const;

    // Opens the box (or returns the open one). Opening runs on the box's I/O executor. Every frame
    // is checked while the box opens; `decoding` says whether the values are decoded then too, or
    // each when it is first read (a large box read a little at a time opens faster and holds less).
    template <class E>
    QFuture<std::shared_ptr<Box<E>>> openBox(const QString &name, std::shared_ptr<KestoCipher> encryptionCipher = {},
                                             KestoDecoding decoding = KestoDecoding::WhenOpened)
    {
        auto factory = [decoding](KestoImpl *kesto, const QString &lname, std::shared_ptr<KestoCipher> cipher) {
            auto box = std::make_shared<Box<E>>(kesto, lname, std::move(cipher), std::type_index(typeid(E)),
                                                kestoTypeName(typeid(E)));
            box->setDecoding(decoding);
            return std::static_pointer_cast<BoxBaseImpl>(box);
        };
        return _openBox(name, std::move(encryptionCipher), typeid(E), factory)
            .then(QtFuture::Launch::Sync,
                  [](std::shared_ptr<BoxBaseImpl> b) { return std::static_pointer_cast<Box<E>>(b); });
    }
    // The open box of that name; throws when it is not open or holds another value type.
    template <class E>
    std::shared_ptr<Box<E>> box(const QString &name) const
    {
        return std::static_pointer_cast<Box<E>>(_checkedBox(name, typeid(E)));
    }
    bool isBoxOpen(const QString &name) const;
    void unregisterBox(const QString &name);
    // Forgets the name only while it still refers to `box` (a closing box never drops a newer one).
    void _unregisterIfSame(const QString &name, const BoxBaseImpl *box);
    // A closing box: its name is forgotten as above, and an opening of the name waits until
    // `_closed` says the box has let go of its files.
    void _unregisterClosing(const QString &name, const BoxBaseImpl *box);
    void _closed(const QString &name, const BoxBaseImpl *box);
    std::shared_ptr<BoxBaseImpl> getBoxWithoutCheckInternal(const QString &name) const;
    // Closes every open box, and completes once every box closing or being opened has let go too.
    QFuture<void> close();

    // Hears of the problems above; called on the box's I/O thread.
    void setProblemListener(std::function<void(const KestoProblem &)> listener);
    void _report(const KestoProblem &problem) const;

    // BoxCollection initialises the store once.
    bool collectionInitialized = false;

private:
    using BoxFactory = std::function<std::shared_ptr<BoxBaseImpl>(KestoImpl *, const QString &, std::shared_ptr<KestoCipher>)>;
    QFuture<std::shared_ptr<BoxBaseImpl>> _openBox(const QString &name, std::shared_ptr<KestoCipher> cipher,
                                                   const std::type_info &type, BoxFactory factory);
    std::shared_ptr<BoxBaseImpl> _checkedBox(const QString &name, const std::type_info &type) const;
    struct Opening;
    // On the box's executor: opens its backend and answers everyone waiting for the opening.
    void _openNow(const std::shared_ptr<BoxBaseImpl> &box, const std::shared_ptr<Opening> &opening,
                  const std::shared_ptr<BackendManager> &manager, const QString &home, const QString &lname,
                  const std::shared_ptr<KestoCipher> &cipher);
    std::shared_ptr<BackendManager> _manager() const;

    mutable std::mutex _mutex;
    QHash<QString, std::shared_ptr<BoxBaseImpl>> _boxes;
    // Everyone waiting for a pending opening of the name (a QFuture takes one continuation only).
    struct Opening
    {
        std::vector<std::pair<std::shared_ptr<QPromise<std::shared_ptr<BoxBaseImpl>>>, std::type_index>> waiters;
        std::shared_ptr<BoxBaseImpl> box;
        // Finished once the opening has ended, whatever its outcome.
        std::shared_ptr<QPromise<void>> settled;
    };
    QHash<QString, std::shared_ptr<Opening>> _openingBoxes;
    // Boxes whose close is under way, with the openings of their names waiting for it.
    struct Closing
    {
        const BoxBaseImpl *box = nullptr;
        std::vector<std::function<void()>> openings;
        // Finished once the box has let go; the store's close waits for it.
        std::shared_ptr<QPromise<void>> done;
    };
    QHash<QString, Closing> _closingBoxes;
    std::shared_ptr<BackendManager> _managerOverride;
    QString _homePath;
    std::function<void(const KestoProblem &)> _problemListener;
};

using KestoInterface = KestoImpl;

// The program's store object, created on first use.
inline KestoImpl &Kesto = KestoImpl::instance();
