#pragma once

namespace lumbara {

// Keeps freed heap memory in the process rather than handing it back to the system at once.
// Exporting a report grows and frees large buffers for every page, and a list opened again
// frees and takes again the block of its rows; with glibc's default thresholds each of those
// goes back to the kernel and is faulted in again, which costs the PDF export about a fifth of
// its time. Called once at start-up, before any window.
void setUpAllocator();

// The two glibc thresholds set above, in bytes; a bare comparison program uses the same.
constexpr int kAllocatorTrimThreshold = 64 * 1024 * 1024;
constexpr int kAllocatorMmapThreshold = 16 * 1024 * 1024;

} // namespace lumbara
