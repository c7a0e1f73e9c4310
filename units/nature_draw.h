// The local nation's stocks drawn over the map view.
#pragma once

#include "units/nature.h"

// The stock lines over the map view.
void DrawResourcePanel();
