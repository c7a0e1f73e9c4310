// Stand-ins for work of this subsystem that is not built yet.
#pragma once

// ---- Consistency checks ----
struct GuardArea;
// Registers a memory area that must not change after loading; returns its
// registry entry (none until the registry is built).
GuardArea* GuardMemory(const void* area, int bytes);
