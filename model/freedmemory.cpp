#include "model/freedmemory.h"

// Any C library header: it tells which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qm::model {

bool handBackFreedMemory() {
#if defined(__GLIBC__)
  // 0: keep no spare pages at the top either; every arena is trimmed, those of threads too.
  return malloc_trim(0) != 0;
#else
  return false;
#endif
}

}  // namespace qm::model
