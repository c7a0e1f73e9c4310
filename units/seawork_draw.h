// The oil spots of ResMap drawn on the map view.
#pragma once

#include "units/seawork.h"

// The visible oil spots in the full-size map view.
void DrawOilSpots();
