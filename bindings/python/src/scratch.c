/* Memory for one call: the stack's for the usual short texts, the heap's
 * beyond, so a call allocates nothing but its result. */
#include <string.h>

#include "native.h"

void scratch_init(scratch* memory) {
  memory->data = memory->local.bytes;
  memory->capacity = sizeof memory->local;
  memory->heap = NULL;
}

int scratch_reserve(scratch* memory, size_t size, size_t keep) {
  if (size <= memory->capacity) return 0;
  if (size > (size_t)PY_SSIZE_T_MAX) {
    PyErr_NoMemory();
    return -1;
  }
  /* Grown by half again at least, for the batches that append to it. */
  size_t capacity = memory->capacity + memory->capacity / 2;
  if (capacity < size) capacity = size;
  char* grown = PyMem_Malloc(capacity);
  if (!grown) {
    PyErr_NoMemory();
    return -1;
  }
  if (keep) memcpy(grown, memory->data, keep);
  PyMem_Free(memory->heap);
  memory->data = memory->heap = grown;
  memory->capacity = capacity;
  return 0;
}

void scratch_release(scratch* memory) {
  PyMem_Free(memory->heap);
  scratch_init(memory);
}
