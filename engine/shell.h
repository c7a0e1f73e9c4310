// The program shell: the entry, the window and its procedure, start-up.
#pragma once

#include <cstdint>

// The process entry; returns 0 when the window or the display cannot be set
// up, 1 after a normal end.
int WinMain(void* instance, void* prevInstance, const char* cmdLine, int showCmd);
