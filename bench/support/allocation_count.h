// The game's own heap allocations, counted: a program that links this replaces the
// global operator new with one that counts each call (Bullet allocates through malloc
// and is not counted). For benchmarks that show how often a step or a load allocates.
#pragma once

#include <cstddef>

namespace velmar::bench {

std::size_t allocationCount();  // operator new calls since the program started

}  // namespace velmar::bench
