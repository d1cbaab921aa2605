#pragma once

// OpenSSL frees its own state in an exit handler. A thread that ends after that handler (a pool
// joined by a static destructor) then ends inside a library already shut down: its cipher contexts
// and random source are never freed, and the library is used after its end. Called first in main,
// before any other use of OpenSSL, this keeps the library up until the process is gone; the system
// takes its memory back then.
void keepOpenSslUntilExit();
