#pragma once

namespace purrl::platform::qt {

// Hands the memory freed in the current event back to the system once it has been handled. A walk
// frees its pictures, scaled copies and the overlay's backing store at its end, but the allocator
// keeps such pages for itself, and between walks they would stay resident for minutes.
void return_freed_memory_soon();

}  // namespace purrl::platform::qt
