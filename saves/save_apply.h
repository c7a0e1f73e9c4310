// Applying a checked save image to the game, after the game state was
// emptied: the map, the nations as the checks read them, the units and
// their orders, the squads' links, the selections and the rest.
#pragma once

#include "saves/save_checks.h"
#include "saves/save_image.h"

namespace savefile {

void ApplyMap(const SaveImage& s);
// The nations as the check read them, with the saved values on them.
void ApplyNations(const SaveImage& s, ReadNations& read);
void ApplyObjects(const SaveImage& s, const NationFacts (&facts)[NumNations]);
// Each squad's members link back to it (the links are not stored).
void LinkSquads();
void ApplySelections(const SaveImage& s);
// The stocks and counts, the shots, the spells and the tail.
void ApplyRest(const SaveImage& s);

}  // namespace savefile
