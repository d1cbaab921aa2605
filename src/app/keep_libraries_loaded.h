#pragma once

// LeakSanitizer looks for pointers to the heap in the globals of the libraries
// still loaded when the process ends. The GL driver (Mesa's, loaded through the
// xcb platform's GLX integration) and Qt's plugins are unloaded as the
// application object goes, and a block that only their globals still held is
// then counted as leaked, "from an unknown (unloaded) module". Called once the
// event loop (or the test run) is over, before the application object goes,
// this keeps every library loaded by then to the end of the process. Without
// AddressSanitizer it does nothing.

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

inline void keepLibrariesLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            // RTLD_NOLOAD only takes a handle of a library already there;
            // RTLD_NODELETE leaves it mapped after its last dlclose.
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
inline void keepLibrariesLoaded() {}
#endif
