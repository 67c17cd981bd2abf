// The system allocator's settings for a game, and the wiping of secrets. Provides: the one set-up
// that the runner and the benchmarks make at start. Cannot: change the settings back; they hold for
// the whole process.
#pragma once
#include <string>

// Keeps freed memory for reuse instead of handing it back to the system at once: a container
// that grows, empties and grows again would otherwise fault its pages in anew each time. Call
// first thing in main, before any thread starts.
void OS_Memory_Configure();

// Zeroes a text and empties it, so that a password does not linger in memory once it is dropped.
void OS_WipeText(std::string& text);
