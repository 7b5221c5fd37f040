#pragma once

namespace qm::model {

// Hands the pages of freed heap memory back to the system. The allocator keeps freed blocks for
// reuse, and only trims the top of the heap by itself: pages freed in the middle (a page cache
// shrunk, the start-up's passing work) stay resident for the whole run otherwise. Returns whether
// anything was handed back; does nothing where the allocator cannot be asked.
bool handBackFreedMemory();

}  // namespace qm::model
