// The hand-over of the screen and the sound to the external video player on
// the game's medium, and their return when it ends.
#pragma once

#include <string>

// The media root ("…/" form) that holds the file at the relative path; of
// several, the last listed; "none" when no medium holds it.
std::string FindCDDrive(const char* relativePath);
// Releases display and sound, runs the player from its medium (when one holds
// it) and waits for it, then sets display and sound up again.
void RunVideoPlayer();
