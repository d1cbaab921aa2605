#include "store/box/box_base_impl.h"

#include "store/binary/binary_writer.h"
#include "store/box/future_util.h"
#include "store/box/kesto.h"
#include "store/crypto/kesto_cipher.h"

#include <QDebug>

#include <algorithm>
#include <unordered_set>

namespace {
KestoError closedError() { return KestoError(QStringLiteral("Box has already been closed.")); }
} // namespace

bool defaultCompactionStrategy(qsizetype entries, qint64 deletedEntries)
{
    return deletedEntries > 60 && static_cast<double>(deletedEntries) / static_cast<double>(entries) > 0.15;
}

BoxBaseImpl::BoxBaseImpl(KestoImpl *kesto, QString name, std::shared_ptr<KestoCipher> cipher, std::type_index valueType,
                         QString valueTypeName)
    : _kesto(kesto), _name(std::move(name)), _cipher(std::move(cipher)), _valueType(valueType),
      _valueTypeName(std::move(valueTypeName)), _executor(SerialExecutor::create()), _sync(_executor), _keystore(this)
{
}

BoxBaseImpl::~BoxBaseImpl() = default;

QString BoxBaseImpl::path() const
{
    std::lock_guard lock(_mutex);
    return _backend ? _backend->path() : QString();
}

bool BoxBaseImpl::isOpen() const
{
    std::lock_guard lock(_mutex);
    return _open;
}

void BoxBaseImpl::checkOpen() const
{
    std::lock_guard lock(_mutex);
    if (!_open)
        throw closedError();
}

KestoValue BoxBaseImpl::getValue(const KestoKey &key) const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    const FramePtr *f = _keystore.index().get(key);
    return f ? (*f)->value : KestoValue();
}

bool BoxBaseImpl::containsKey(const KestoKey &key) const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.containsKey(key);
}

qsizetype BoxBaseImpl::length() const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.length();
}

QList<KestoKey> BoxBaseImpl::keys() const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.keys();
}

QList<KestoValue> BoxBaseImpl::valueList() const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.getValues();
}

qint64 BoxBaseImpl::deletedEntries() const
{
    std::lock_guard lock(_mutex);
    return _keystore.deletedEntries();
}

QFuture<void> BoxBaseImpl::putValue(const KestoKey &key, const KestoValue &value)
{
    return putAllValues({{key, value}});
}

QFuture<void> BoxBaseImpl::putAllValues(const QList<std::pair<KestoKey, KestoValue>> &entries)
{
    std::vector<FramePtr> frames;
    frames.reserve(static_cast<size_t>(entries.size()));
    for (const auto &[key, value] : entries)
        frames.push_back(std::make_shared<Frame>(key, value));
    return _writeFrames(std::move(frames));
}

QFuture<qint64> BoxBaseImpl::addValue(const KestoValue &value)
{
    qint64 key;
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoFailedFuture<qint64>(std::make_exception_ptr(closedError()));
        key = _keystore.autoIncrement();
    }
    return _writeFrames({std::make_shared<Frame>(KestoKey(key), value)})
        .then(QtFuture::Launch::Sync, [key] { return key; });
}

QFuture<void> BoxBaseImpl::deleteKey(const KestoKey &key) { return deleteAll({key}); }

QFuture<void> BoxBaseImpl::deleteAll(const QList<KestoKey> &keys)
{
    std::vector<FramePtr> frames;
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoFailedFuture(std::make_exception_ptr(closedError()));
        for (const KestoKey &key : keys) {
            if (_keystore.containsKey(key))
                frames.push_back(std::make_shared<Frame>(Frame::deletion(key)));
        }
    }
    if (frames.empty())
        return kestoReadyFuture();
    return _writeFrames(std::move(frames));
}

QFuture<void> BoxBaseImpl::_writeFrames(std::vector<FramePtr> frames)
{
    QByteArray bytes;
    try {
        {
            std::lock_guard lock(_mutex);
            if (!_open)
                throw closedError();
        }
        // Encode on the caller's thread: the batch captures the values as they are now, and a key
        // or value that cannot be stored is refused before memory changes.
        BinaryWriterImpl writer(_kesto);
        for (const FramePtr &f : frames) {
            f->key.validate();
            f->length = writer.writeFrame(*f, _cipher.get());
        }
        std::lock_guard lock(_mutex);
        if (!_open)
            throw closedError();
        // Check every binding first, so a refused batch changes nothing.
        for (const FramePtr &f : frames)
            _keystore.checkBinding(*f);
        if (!_keystore.beginTransaction(frames))
            return kestoReadyFuture();
        bytes = writer.takeBytes();
    } catch (...) {
        return kestoFailedFuture(std::current_exception());
    }

    auto self = shared_from_this();
    return _sync.syncWrite([self, frames = std::move(frames), bytes = std::move(bytes)] {
        qint64 start;
        try {
            start = self->_backend->writeFrames(bytes);
        } catch (...) {
            std::lock_guard lock(self->_mutex);
            self->_keystore.cancelTransaction();
            throw;
        }
        bool compactNeeded;
        {
            std::lock_guard lock(self->_mutex);
            for (const FramePtr &f : frames) {
                f->offset = start;
                start += f->length;
            }
            self->_keystore.commitTransaction();
            compactNeeded = self->_open && !self->_compactionScheduled &&
                            self->compactionStrategy(self->_keystore.length(), self->_keystore.deletedEntries());
        }
        if (compactNeeded) {
            // The write itself is in the file: a failed compaction is only worth a log line.
            try {
                self->_compactNow();
            } catch (const std::exception &e) {
                qWarning().noquote() << "Compaction of box" << self->_name << "failed:" << e.what();
            }
        }
    });
}

void BoxBaseImpl::_compactNow()
{
    std::vector<FramePtr> snapshot;
    qint64 deletedAtSnapshot;
    qint64 keptPending = 0;
    {
        std::lock_guard lock(_mutex);
        if (!_backend)
            return;
        std::unordered_set<Frame *> seen;
        _keystore.forEach([&](const KestoKey &, const FramePtr &f) {
            if (f->offset >= 0 && seen.insert(f.get()).second)
                snapshot.push_back(f);
        });
        // Frames replaced by batches still in flight: should such a batch fail, they come back, so
        // their bytes must survive the rewrite.
        for (const KeyTransaction &t : _keystore.pendingTransactions()) {
            for (const FramePtr &f : t.deleted) {
                if (f->offset >= 0 && seen.insert(f.get()).second) {
                    snapshot.push_back(f);
                    ++keptPending;
                }
            }
        }
        std::sort(snapshot.begin(), snapshot.end(), [](const FramePtr &a, const FramePtr &b) { return a->offset < b->offset; });
        deletedAtSnapshot = _keystore.deletedEntries();
    }
    const std::vector<qint64> offsets = _backend->compact(snapshot);
    std::lock_guard lock(_mutex);
    for (size_t i = 0; i < snapshot.size(); ++i)
        snapshot[i]->offset = offsets[i];
    _keystore.setDeletedEntries(std::max<qint64>(0, _keystore.deletedEntries() - deletedAtSnapshot + keptPending));
}

QFuture<void> BoxBaseImpl::compact()
{
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoFailedFuture(std::make_exception_ptr(closedError()));
        if (_keystore.deletedEntries() == 0 || _compactionScheduled)
            return kestoReadyFuture();
        _compactionScheduled = true;
    }
    auto self = shared_from_this();
    return _sync.syncReadWrite([self] {
        struct Clear
        {
            BoxBaseImpl *box;
            ~Clear()
            {
                std::lock_guard lock(box->_mutex);
                box->_compactionScheduled = false;
            }
        } clear{self.get()};
        self->_compactNow();
    });
}

QFuture<void> BoxBaseImpl::close()
{
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoReadyFuture();
        _open = false;
        _keystore.close();
    }
    if (_kesto)
        _kesto->_unregisterIfSame(_name, this);
    auto self = shared_from_this();
    return _sync.syncReadWrite([self] { self->_closeBackend(); });
}

void BoxBaseImpl::_closeBackend()
{
    std::unique_ptr<StorageBackendVm> backend;
    {
        std::lock_guard lock(_mutex);
        backend = std::move(_backend);
        _keystore.clear();
    }
    if (backend)
        backend->close();
}

void BoxBaseImpl::abandonOpening()
{
    {
        std::lock_guard lock(_mutex);
        _open = false;
        _keystore.close();
    }
    _closeBackend();
}

void BoxBaseImpl::initialize(std::unique_ptr<StorageBackendVm> backend)
{
    std::lock_guard lock(_mutex);
    _backend = std::move(backend);
    _backend->initialize(_kesto, [this](FramePtr f) { _keystore.insert(f, false); });
}
