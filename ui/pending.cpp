// Placeholders for work of this subsystem that is not built yet.
#include "ui/pending.h"

#include "platform/platform.h"

void PumpMessages() {
  plat::Msg m;
  while (plat::PeekMsg(m, true)) {
    if (m.message == plat::WM_QUIT) {
      plat::PostQuit((int)m.wParam);
      break;
    }
    plat::DispatchMsg(m);
  }
}

// ---- In-game screen geometry, for the partial screen copy ----
int smapx, smapy;
int smaplx, smaply;
int CellShift;

// ---- The half-size map view ----
uint8_t HalfView;
