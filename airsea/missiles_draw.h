// The tracked missiles on the minimap.
#pragma once

// The missiles as plus signs of colour 255 and their targets as open plus
// signs of colour 251 on the minimap.
void DrawTrackedShots();
