// Placeholders for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>

#include "units/nation.h"
