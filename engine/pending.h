// Placeholders for engine work that is not built yet.
#pragma once

#include <cstdint>

// The drawing image: row 0 and its pitch.
extern uint8_t* DrawBase;
extern int ImagePitch;
