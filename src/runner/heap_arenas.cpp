#include "heap_arenas.h"

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tolvek::runner {

void limitHeapArenas()
{
#ifdef __GLIBC__
    // A thread that allocates while another holds an arena's lock is given an arena of its own, up to eight per core,
    // and each arena keeps the pages of the most it ever held. Catalogues are parsed, indexed and dropped again on
    // pool threads (the search's lists at every visit), so over hours more and more arenas each kept a catalogue's
    // worth of freed pages: memory grew by every round of use and was not given back. With two arenas it stays flat,
    // and parsing a million items on workers takes as long as before.
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max")))
        return;
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace tolvek::runner
