#pragma once

#include "store/backend/kesto_file_ops.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>

class Frame;

// Reads frames back from an open box's file, for the values a box leaves there until they are
// read. Each frame is checked again on every read (its length, and its CRC, which must be whole and
// the one the frame had when the box opened), so a file cut or rewritten by another program since
// the box opened, or a read the disk fails, is a KestoError for that read.
// A compaction moves the frames to a new file: `moveTo` changes the file and the frames' offsets at
// once, so a frame is always read where its offset says; a reader that took frames' values before
// such a move and reads them after it hears so and takes them again. Safe to call from any thread.
class BoxFileReader
{
public:
    BoxFileReader(QString path, std::shared_ptr<KestoFileOps> ops, quint32 crcStart);

    // Counts the moves: a read given the count it saw before it took its frames' values fails
    // (false) once the file has moved since.
    quint64 generation() const { return _generation.load(std::memory_order_acquire); }
    // Reads the frames' bytes into `into`, frame after frame (frames side by side in the file in
    // one read), and sets `starts[i]` to where the i-th begins there.
    bool read(std::span<const Frame *const> frames, QByteArray &into, qsizetype *starts,
              std::optional<quint64> generation = std::nullopt) const;
    // Reads from `fd` from now on (-1: the box is closed), after `renumber` has given the frames
    // their offsets in it; no read runs meanwhile.
    void moveTo(int fd, const std::function<void()> &renumber = {});

private:
    QString _path;
    std::shared_ptr<KestoFileOps> _ops;
    quint32 _crcStart;
    mutable std::shared_mutex _mutex;
    int _fd = -1;
    std::atomic<quint64> _generation = 0;
};
