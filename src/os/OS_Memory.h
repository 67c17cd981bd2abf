// The system allocator's settings for a game. Provides: the one set-up that the runner and the
// benchmarks make at start. Cannot: change them back; they hold for the whole process.
#pragma once

// Keeps freed memory for reuse instead of handing it back to the system at once: a container
// that grows, empties and grows again would otherwise fault its pages in anew each time. Call
// first thing in main, before any thread starts.
void OS_Memory_Configure();
