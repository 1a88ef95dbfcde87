#include "runtime/Memory.h"

#include <cstdlib> // defines __GLIBC__ where it is glibc's
#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif

namespace trackmint {

void ReturnFreeMemory() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(_WIN32)
    _heapmin();
#endif
}

} // namespace trackmint
