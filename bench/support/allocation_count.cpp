#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t gAllocations = 0;
}  // namespace

// GCC sees free() paired with this operator new and cannot tell they are one pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace velmar::bench {

std::size_t allocationCount() {
    return gAllocations;
}

}  // namespace velmar::bench
