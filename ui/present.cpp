/*
 * Connects the simulation's notices to the functions that draw, play sounds and read keys.
 * ConnectPresentation assigns handlers to the fields of the shared Notify object and does no other
 * work, so a repeated call sets the same handlers again.
 */
#include "ui/present.h"

#include "airsea/shots_draw.h"
#include "commands/lockstep_draw.h"
#include "commands/session_draw.h"
#include "engine/keycommands.h"
#include "engine/notices.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "map/mapview.h"
#include "map/relief_draw.h"
#include "ui/cmdpanel.h"
#include "ui/mainmenu.h"
#include "ui/msglines.h"
#include "ui/widgets.h"

void ConnectPresentation() {
  Notify.Sound = PlaySoundAtCell;
  Notify.Warning = SetMessageLine2;
  Notify.Pump = PumpMessages;
  Notify.ShotSeen = DrawShotFrame;
  Notify.Keys = ProcessGameKeys;
  Notify.ModeStart = [](bool editor) { EditorHelp = editor ? 1 : 0; };
  Notify.MapCleared = [] { BuildMode = 0; };
  Notify.LeaveKey = TakeLeaveKey;
  Notify.PauseBanner = DrawPauseBanner;
  Notify.LobbyItems = ShowLobbyItems;
  Notify.LobbyShown = ShowLobby;
  Notify.NetGameStart = BeginNetGame;
  Notify.TerrainLook = ForgetLitTile;
  Notify.ReliefReset = ResetLitTiles;
  // The mode is read when the notice arrives, not when the handler is connected.
  Notify.ScreenFromMode = [] {
    ScreenWidth = RSCRSizeX = ModeWidth;
    ScreenHeight = ModeHeight;
  };
}
