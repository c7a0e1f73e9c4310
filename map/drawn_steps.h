// The simulation's steps that ride on the drawing of the map view: the
// projectiles move and the fog fades once per drawn frame, and the editor
// keeps the stocks full. The map view runs them at their place in its
// drawing; a program without a screen runs them once a frame instead.
#pragma once

// The steps of one drawing of the map view, in their order: the projectiles
// move (and are drawn where the view shows them) in the first drawing after
// a game tick only, so that an extra redraw (a loop's first full redraw, a
// mode change) moves nothing; the fog fades while it is on; in the editor,
// every nation's gold, wood and oil become 100000. True when the
// projectiles moved; otherwise the view draws them where they stand.
bool AdvanceDrawnSteps();
// No drawing has moved the projectiles yet, as in a fresh program: every
// game's clearing starts here.
void ResetDrawnSteps();
// The tick that stands has had its drawing: the projectiles move again in
// the first drawing after the next tick. A load ends here, its ticks counted
// from 0 again, as a fresh program stands before its first tick.
void DrawnStepsDoneForThisTick();
