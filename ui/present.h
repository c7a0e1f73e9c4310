// The presentation's side of the simulation's notices (engine/notices.h).
#pragma once

// Fills Notify with the sound output and the message lines. The program's
// start calls it; it may be called again to put them back.
void ConnectPresentation();
