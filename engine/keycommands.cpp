/*
 * Turns the waiting key into an action, through one table for play and another for the editor.
 * Each call takes at most one key, pairs it with the present state of Ctrl and hands it to GameKey
 * or EditorKey. Both use SharedKey for the keys they have in common, the game table before its own
 * keys and the editor table after them. Many keys only set a mode or a menu request here.
 */
#include "engine/keycommands.h"

#include "commands/cmdbuf.h"
#include "engine/cursor.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/mapview.h"
#include "map/terrain_paint.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/cmdpanel.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "units/walls.h"

uint8_t NationSwitchMode = 0, FreePlacement = 0;
uint8_t FleeMode = 0;

namespace {

void RequestMenu(int kind) {
  MenuRequest = 1;
  MenuRequestKind = kind;
}

void Toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

void Group(int digit, bool ctrl) {
  const auto nation = static_cast<uint8_t>(LocalNation), group = static_cast<uint8_t>(digit);
  if (ctrl)
    CmdStoreGroup(nation, group);
  else
    CmdRecallGroup(nation, group);
}

// The keys both tables share; false for a key that is not one of them.
bool SharedKey(int key, bool ctrl) {
  switch (key) {
    case plat::VK_ESCAPE:
      BuildMode = 0;
      WallToolArmed = 0;
      MapClickMode = 0;
      // Frame 0 is the arrow, and its hot spot is the top left pixel. All three go to 0 together,
      // since an offset kept from another sprite would draw the arrow away from the mouse.
      CursorFrame = CursorHotX = CursorHotY = 0;
      return true;
    case 'A': CommandMode = ctrl ? 1 : 2; return true;
    case 'B': CommandMode = ctrl ? 9 : 10; return true;
    case 'D': CommandMode = ctrl ? 200 : 201; return true;
    case 'Q': CommandMode = ctrl ? 3 : 4; return true;
    case 'X': CommandMode = ctrl ? 5 : 6; return true;
    case 'Z': CommandMode = ctrl ? 11 : 12; return true;
    case 'G': SaveScreenRaw(); return true;
    case 'I': Toggle(HideDebugInfo); return true;
    case 'L':
      if (HalfView)
        SetFullView();
      else
        SetHalfView();
      return true;
    case plat::VK_F12: RequestMenu(1); return true;
    case plat::VK_OEM_3: Toggle(ShowHealthBars); return true;
    default: return false;
  }
}

void GameKey(int key, bool ctrl) {
  if (SharedKey(key, ctrl)) return;
  if (key >= '0' && key <= '9') return Group(key - '0', ctrl);
  // The numpad switches the nation played only in the hidden mode. The
  // terrain brushes (M and the numpad's kinds and steps) are the editor's:
  // painting in a game would change the map outside the command buffer.
  if (key >= plat::VK_NUMPAD0 + 1 && key <= plat::VK_NUMPAD0 + 8) {
    // Numpad 1 picks nation 0 and numpad 8 nation 7; with the mode off the key is swallowed all
    // the same.
    if (NationSwitchMode) LocalNation = key - plat::VK_NUMPAD0 - 1;
    return;
  }
  switch (key) {
    case plat::VK_RETURN: RequestMenu(3); break;
    case plat::VK_CAPITAL: Toggle(FleeMode); break;
    case 'C': Toggle(ShowBlockInfo); break;
    case 'F': CommandMode = ctrl ? 13 : 14; break;
    case 'P':
      if (FreePlacement) RequestMenu(2);
      break;
    case 'S': CommandMode = 2; break;
    case 'W': ArmWallTool(); break;
    case plat::VK_F1: RequestMenu(4); break;
    case plat::VK_F9: PlaceType = 255; break;
    default: break;
  }
}

// A terrain kind's brush (F2..F6, F, N).
void PaintBrush(int kind) {
  // Painting and hill work exclude each other here, as in ReliefBrush. The kind is 0 to 4 for F2
  // to F6, and 5 for F and N.
  HillMode = 0;
  PaintMode = 1;
  PaintKind = static_cast<uint8_t>(kind);
}

void ReliefBrush(int step) {
  HillMode = 1;
  PaintMode = 0;
  HillStep = step;
}

void EditorKey(int key, bool ctrl) {
  // A digit sets the pen of the brush in use, PaintPen when HillMode is off. 0 is left out and
  // goes on to Group, so the editor reaches group 0 alone.
  if (key >= '1' && key <= '9') {
    (HillMode ? HillPen : PaintPen) = key - '0';
    return;
  }
  if (key == '0') return Group(0, ctrl);
  if (key >= plat::VK_F2 && key <= plat::VK_F6) return PaintBrush(key - plat::VK_F2);
  if (key >= plat::VK_NUMPAD0 + 1 && key <= plat::VK_NUMPAD0 + 8) {
    LocalNation = key - plat::VK_NUMPAD0 - 1;
    PaintMode = HillMode = 0;
    return;
  }
  switch (key) {
    case 'S':
      PaintMode = 0;
      CommandMode = 2;
      return;
    case 'W':
      PaintMode = HillMode = 0;
      ArmWallTool();
      return;
    case 'F':
    case 'N': return PaintBrush(5);
    case plat::VK_F7: return ReliefBrush(1);
    case plat::VK_F8: return ReliefBrush(-1);
    case plat::VK_F1: return Toggle(EditorHelp);
    case plat::VK_F9:
      PaintMode = HillMode = 0;
      PlaceType = 255;
      return;
    case 'O': return FixCoast();
    case 'P':
      PaintMode = HillMode = 0;
      return RequestMenu(2);
    case 'R':
      PaintMode = HillMode = 0;
      return RequestMenu(3);
    case 'T':
      HillMode = 0;
      PickStartPos = 1;
      return;
    default: break;
  }
  // SharedKey stands first so that it runs for each key left over; L also ends painting.
  if (SharedKey(key, ctrl) && key == 'L') PaintMode = 0;
}

// The waiting key, taken: -1 when none waits.
int TakeKey() {
  // Clearing the flag makes a key count once. The callers test for >= 0, so -1 stands apart from
  // any key code.
  if (!KeyWaiting) return -1;
  KeyWaiting = 0;
  return LastKey;
}

// Asked when the key is handled, not when it arrived.
bool CtrlHeld() { return plat::KeyHeld(plat::VK_CONTROL); }

}  // namespace

void ProcessGameKeys() {
  // The editor is chosen before the key is taken; taken first, it would be gone when
  // ProcessEditorKeys asks for it.
  if (EditorMode) return ProcessEditorKeys();
  const int key = TakeKey();
  if (key >= 0) GameKey(key, CtrlHeld());
}

void ProcessEditorKeys() {
  const int key = TakeKey();
  if (key >= 0) EditorKey(key, CtrlHeld());
}
