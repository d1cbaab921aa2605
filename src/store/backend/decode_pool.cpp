/*
 * Creates one shared pool on first use and never deletes it; idle threads end after ten seconds.
 */
#include "store/backend/decode_pool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

QThreadPool &kestoDecodePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}
