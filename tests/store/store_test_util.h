#pragma once

#include "store/binary/frame.h"
#include "store/kesto.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QByteArray hexBytes(const char *hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// length + body + CRC over both, so the frame passes the check whatever the body holds.
inline QByteArray sealFrame(const QByteArray &body, quint32 startCrc = 0)
{
    QByteArray f;
    const quint32 l = static_cast<quint32>(body.size() + 8);
    f.append(char(l)).append(char(l >> 8)).append(char(l >> 16)).append(char(l >> 24));
    f += body;
    const quint32 crc = Crc32::compute(f, startCrc);
    f.append(char(crc)).append(char(crc >> 8)).append(char(crc >> 16)).append(char(crc >> 24));
    return f;
}

inline QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QList<int> keyBytes0To31()
{
    QList<int> k;
    for (int i = 0; i < 32; ++i)
        k.append(i);
    return k;
}

// The message of the error a future failed with ("" when it succeeded).
template <class T>
QString futureError(QFuture<T> f)
{
    try {
        f.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)f.result();
    } catch (const KestoError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A store of its own in a fresh directory, per test.
struct StoreFixture : ::testing::Test
{
    QTemporaryDir dir;
    std::unique_ptr<KestoImpl> kesto = std::make_unique<KestoImpl>();
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kesto->init(dir.path());
    }
    QString file(const QString &name) const { return dir.path() + QDir::separator() + name; }
    template <class E>
    std::shared_ptr<Box<E>> open(const QString &name, std::shared_ptr<KestoCipher> cipher = {})
    {
        return kestoAwait(kesto->openBox<E>(name, std::move(cipher)));
    }
    // Drops the store (closing its boxes) and starts a new one on the same directory.
    void restart(std::shared_ptr<BackendManager> manager = {})
    {
        kesto.reset();
        kesto = std::make_unique<KestoImpl>();
        kesto->init(dir.path(), std::move(manager));
    }
};
