#include "core/one_based_array.h"

#include <atomic>
#include <cstdlib>

namespace {

// Set once by the program; read only when a check fails.
std::atomic<IndexFailureHandler> IndexFailureReaction{nullptr};

}  // namespace

void SetIndexFailureHandler(IndexFailureHandler handler) { IndexFailureReaction.store(handler); }

void FailIndexCheck(IndexFailure failure) {
  if (IndexFailureHandler handler = IndexFailureReaction.load()) handler(failure);
  std::abort();
}
