#pragma once

// Memory the program has freed but the allocator still holds.
namespace NyroMemory {

// Hands the heap's free pages back to the system. Views dropped on a tab switch or when the panel
// closes leave megabytes free inside the heap, which the allocator keeps for later and the system
// still counts as Nyro's. Takes well under a millisecond; does nothing where the allocator cannot.
void releaseFreed();

// The same, shortly after the last call, once the event loop has deleted what was dropped and
// whatever else is dropped with it has followed.
void releaseFreedSoon();

} // namespace NyroMemory
