// What the player sees and presses while the lockstep waits for a peer.
#pragma once

// The banner's text and where it is drawn: centred on the map view.
extern const char kPauseText[];
void PauseBannerPlace(int& x, int& y);
// The banner, copied to the screen at once.
void DrawPauseBanner();
// True when F3 is the key waiting; the key is taken.
bool TakeLeaveKey();
