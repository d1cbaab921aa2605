#include <QCoreApplication>
#include <gtest/gtest.h>

#include "store/crypto/openssl_lifetime.h"

// Tests that need an event loop (timers, futures, sockets) get a QCoreApplication.
int main(int argc, char **argv)
{
    keepOpenSslUntilExit();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
