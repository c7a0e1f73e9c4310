#include "ui/present.h"

#include "airsea/shots_draw.h"
#include "engine/notices.h"
#include "engine/sound.h"
#include "ui/msglines.h"
#include "ui/widgets.h"

void ConnectPresentation() {
  Notify.Sound = PlaySoundAtCell;
  Notify.Warning = SetMessageLine2;
  Notify.Pump = PumpMessages;
  Notify.ShotSeen = DrawShotFrame;
}
