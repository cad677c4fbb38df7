// Replaces the module's operator new so that every allocation the plugin
// makes (its own texts and arrays, and every std::string and std::vector)
// ends in the fatal-error report on failure instead of throwing.
// Linked into the plugin only: the native test build keeps the sanitizers'.
#include <cstdlib>
#include <new>

#include "host/fatal_error.h"

namespace {

void* AllocateOrReport(std::size_t bytes) {
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) ReportAllocationFailure(bytes);
  return block;
}

}  // namespace

void* operator new(std::size_t bytes) { return AllocateOrReport(bytes); }
void* operator new[](std::size_t bytes) { return AllocateOrReport(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrReport(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrReport(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
