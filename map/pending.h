// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>
