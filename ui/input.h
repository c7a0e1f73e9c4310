// The end of every input pass: the latch protocol shared with the window
// procedure.
#pragma once

// Marks that an input pass ran (InputPassDone) and keeps each click latch
// only while its button is held; then tells the platform the pass ended.
void EndInputPass();
