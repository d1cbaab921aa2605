/*
 * Keeps a store's boxes in three tables keyed by lower-cased name: opening, open and closing. A
 * box enters the first when asked for, moves to the second once its executor has read it in, and
 * to the third when its close begins. Concurrent requests for one name share a single opening, and
 * a request made during a close is queued until that close reports back. `_mutex` guards the
 * tables, while file work, listeners and promises are handled outside it.
 */
#include "store/box/kesto.h"

#include "store/backend/storage_backend.h"
#include "store/box/future_util.h"

KestoImpl::KestoImpl() { _registerDefaultAdapters(); }

// Boxes and their posted openings hold a plain pointer to this store, so destruction blocks until
// they are closed. Nothing may be thrown out of a destructor, hence the empty catch.
KestoImpl::~KestoImpl()
{
    try {
        close().waitForFinished();
    } catch (...) {
    }
}

KestoImpl &KestoImpl::instance()
{
    // Never destroyed: boxes may still be closing on the I/O pool while the program exits.
    static KestoImpl *kesto = new KestoImpl;
    return *kesto;
}

void KestoImpl::init(const QString &path, std::shared_ptr<BackendManager> manager)
{
    std::lock_guard lock(_mutex);
    _homePath = path;
    _managerOverride = manager ? std::move(manager) : BackendManager::select();
}

void KestoImpl::setProblemListener(std::function<void(const KestoProblem &)> listener)
{
    std::lock_guard lock(_mutex);
    _problemListener = std::move(listener);
}

void KestoImpl::_report(const KestoProblem &problem) const
{
    // The listener is called on a copy after the lock is released, so it may call back into the
    // store or replace itself.
    std::function<void(const KestoProblem &)> listener;
    {
        std::lock_guard lock(_mutex);
        listener = _problemListener;
    }
    if (listener)
        listener(problem);
}

QString KestoImpl::homePath() const
{
    std::lock_guard lock(_mutex);
    return _homePath;
}

// Takes no lock although it reads `_managerOverride`, so the caller must hold `_mutex`, as
// `_openBox` does.
std::shared_ptr<BackendManager> KestoImpl::_manager() const
{
    if (_managerOverride)
        return _managerOverride;
    static std::shared_ptr<BackendManager> defaultManager = BackendManager::select();
    return defaultManager;
}

bool KestoImpl::isBoxOpen(const QString &name) const
{
    std::lock_guard lock(_mutex);
    return _boxes.contains(name.toLower());
}

// Drops whatever box has this name, open or opening; `_unregisterIfSame` is the variant that
// checks which box it is.
void KestoImpl::unregisterBox(const QString &name)
{
    std::lock_guard lock(_mutex);
    _boxes.remove(name.toLower());
    _openingBoxes.remove(name.toLower());
}

// The pointer is compared because a newer box may have taken the name since, and that one must
// stay registered.
void KestoImpl::_unregisterIfSame(const QString &name, const BoxBaseImpl *box)
{
    std::lock_guard lock(_mutex);
    auto it = _boxes.find(name.toLower());
    if (it != _boxes.end() && it.value().get() == box)
        _boxes.erase(it);
}

// Leaving the open table and entering the closing one happen under one lock, so a concurrent
// `_openBox` cannot slip between them and open the file while the old box still holds it.
void KestoImpl::_unregisterClosing(const QString &name, const BoxBaseImpl *box)
{
    const QString lname = name.toLower();
    std::lock_guard lock(_mutex);
    auto it = _boxes.find(lname);
    if (it != _boxes.end() && it.value().get() == box)
        _boxes.erase(it);
    Closing &closing = _closingBoxes[lname];
    closing.box = box;
    closing.done = std::make_shared<QPromise<void>>();
    closing.done->start();
}

void KestoImpl::_closed(const QString &name, const BoxBaseImpl *box)
{
    std::vector<std::function<void()>> openings;
    std::shared_ptr<QPromise<void>> done;
    {
        std::lock_guard lock(_mutex);
        auto it = _closingBoxes.find(name.toLower());
        if (it == _closingBoxes.end() || it->box != box)
            return;
        // Moved out so that the queued openings run without the lock, after the closing entry is
        // gone.
        openings = std::move(it->openings);
        done = std::move(it->done);
        _closingBoxes.erase(it);
    }
    for (auto &open : openings)
        open();
    // Last: a store waiting for this close may be gone as soon as it hears of it.
    if (done)
        done->finish();
}

std::shared_ptr<BoxBaseImpl> KestoImpl::getBoxWithoutCheckInternal(const QString &name) const
{
    std::lock_guard lock(_mutex);
    return _boxes.value(name.toLower());
}

std::shared_ptr<BoxBaseImpl> KestoImpl::_checkedBox(const QString &name, const std::type_info &type) const
{
    const QString lname = name.toLower();
    std::shared_ptr<BoxBaseImpl> box;
    {
        std::lock_guard lock(_mutex);
        box = _boxes.value(lname);
    }
    if (!box)
        throw KestoError(QStringLiteral("Box not found. Did you forget to call Kesto.openBox()?"));
    if (box->valueType() != std::type_index(type))
        throw KestoError(QStringLiteral("The box \"") + lname + QStringLiteral("\" is already open and of type Box<") +
                         box->valueTypeName() + QStringLiteral(">."));
    return box;
}

// The lock is held from the first look-up until the name is in `_openingBoxes`, so two callers
// asking at once cannot both create a box. The second finds the first one's entry and waits on it.
QFuture<std::shared_ptr<BoxBaseImpl>> KestoImpl::_openBox(const QString &name, std::shared_ptr<KestoCipher> cipher,
                                                           const std::type_info &type, BoxFactory factory)
{
    using Result = std::shared_ptr<BoxBaseImpl>;
    const QString lname = name.toLower();
    std::unique_lock lock(_mutex);
    if (_boxes.contains(lname)) {
        // `_checkedBox` takes the lock itself. What it throws, such as a type mismatch, becomes a
        // failed future.
        lock.unlock();
        try {
            return kestoReadyFuture<Result>(_checkedBox(lname, type));
        } catch (...) {
            return kestoFailedFuture<Result>(std::current_exception());
        }
    }
    if (auto it = _openingBoxes.find(lname); it != _openingBoxes.end()) {
        auto waiter = std::make_shared<QPromise<Result>>();
        waiter->start();
        // Each waiter brings its own type, checked when the opening ends: if a box opening as text
        // is also asked for as numbers, the second caller gets an error and the first still gets
        // the box.
        it.value()->waiters.emplace_back(waiter, std::type_index(type));
        return waiter->future();
    }
    if (_homePath.isEmpty()) {
        return kestoFailedFuture<Result>(std::make_exception_ptr(
            KestoError(QStringLiteral("You need to initialize Kesto or provide a path to store the box."))));
    }

    Result box = factory(this, lname, cipher);
    auto opening = std::make_shared<Opening>();
    opening->box = box;
    opening->settled = std::make_shared<QPromise<void>>();
    opening->settled->start();
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    opening->waiters.emplace_back(promise, std::type_index(type));
    _openingBoxes.insert(lname, opening);
    // Manager and home are captured under the lock, so a later `init` does not redirect an opening
    // that is already queued.
    const auto manager = _manager();
    const QString home = _homePath;
    auto open = [this, box, opening, manager, home, lname, cipher] {
        box->executor()->post([this, box, opening, manager, home, lname, cipher] { _openNow(box, opening, manager, home, lname, cipher); });
    };
    // A box of this name still closing holds its lock: the opening starts once it has let go.
    if (auto closing = _closingBoxes.find(lname); closing != _closingBoxes.end()) {
        // `_closed` runs this later; it merely posts to the new box's own executor, so the closing
        // thread does not do the opening.
        closing->openings.push_back(std::move(open));
        return future;
    }
    lock.unlock();
    open();
    return future;
}

void KestoImpl::_openNow(const std::shared_ptr<BoxBaseImpl> &box, const std::shared_ptr<Opening> &opening,
                         const std::shared_ptr<BackendManager> &manager, const QString &home, const QString &lname,
                         const std::shared_ptr<KestoCipher> &cipher)
{
    std::exception_ptr error;
    try {
        box->initialize(manager->open(lname, home, cipher));
    } catch (...) {
        error = std::current_exception();
        box->abandonOpening();
    }
    decltype(opening->waiters) waiters;
    {
        // Publishing the box, ending the opening and taking the waiters are one step: a later
        // caller finds the open box, or after a failure starts afresh, and nobody joins a list
        // already answered.
        std::lock_guard l(_mutex);
        if (!error)
            _boxes.insert(lname, box);
        _openingBoxes.remove(lname);
        waiters = std::move(opening->waiters);
    }
    // Answered without the lock, since continuations launched synchronously, like the one in
    // `BoxCollection::open`, can run right here.
    for (auto &[waiter, wanted] : waiters) {
        if (error) {
            waiter->setException(error);
        } else if (box->valueType() != wanted) {
            waiter->setException(std::make_exception_ptr(
                KestoError(QStringLiteral("The box \"") + lname + QStringLiteral("\" is already open and of type Box<") +
                           box->valueTypeName() + QStringLiteral(">."))));
        } else {
            waiter->addResult(box);
        }
        waiter->finish();
    }
    // Finished after a failed opening too, and without an error, because `close` waits on it in
    // either case.
    opening->settled->finish();
}

QFuture<void> KestoImpl::close()
{
    QList<std::shared_ptr<BoxBaseImpl>> boxes;
    QList<std::shared_ptr<Opening>> openings;
    qsizetype closingBoxes = 0;
    {
        // Works on copies, so no box is closed while the lock is held.
        std::lock_guard lock(_mutex);
        boxes = _boxes.values();
        openings = _openingBoxes.values();
        closingBoxes = _closingBoxes.size();
    }
    if (boxes.isEmpty() && openings.isEmpty() && closingBoxes == 0)
        return kestoReadyFuture();
    QList<QFuture<void>> closing;
    for (const auto &b : boxes)
        closing.append(b->close());
    // Boxes whose close was under way already, or began beside these: their close tasks still
    // tell this store when they are done, so it waits for them too.
    {
        std::lock_guard lock(_mutex);
        for (const Closing &c : std::as_const(_closingBoxes))
            if (c.done)
                closing.append(c.done->future());
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Completes when every box is closed; waited for on the store's pool, not the caller's thread.
    // A box still being opened is closed once its opening has ended.
    auto executor = SerialExecutor::create();
    executor->post([closing, openings, promise]() mutable {
        for (const auto &opening : openings) {
            QFuture<void> settled = opening->settled->future();
            settled.waitForFinished();
            closing.append(opening->box->close());
        }
        for (auto f : closing) {
            // A box that fails to close does not stop the wait for the others, and its error is
            // not passed on: the returned future simply finishes.
            try {
                f.waitForFinished();
            } catch (...) {
            }
        }
        promise->finish();
    });
    return promise->future();
}
