/*
 * Initialises OpenSSL without its exit handler, so its state outlives static destructors.
 */
#include "store/crypto/openssl_lifetime.h"

#include <openssl/crypto.h>

void keepOpenSslUntilExit()
{
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
