#include "ui/present.h"

#include "engine/notices.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "map/relief_draw.h"
#include "ui/msglines.h"
#include "ui/widgets.h"

void ConnectPresentation() {
  Notify.Sound = PlaySoundAtCell;
  Notify.Warning = SetMessageLine2;
  Notify.Pump = PumpMessages;
  Notify.TerrainLook = ForgetLitTile;
  Notify.ReliefReset = ResetLitTiles;
  Notify.ScreenFromMode = [] {
    ScreenWidth = RSCRSizeX = ModeWidth;
    ScreenHeight = ModeHeight;
  };
}
