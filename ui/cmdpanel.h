// The command panel: the grid of buttons under the info panel, rebuilt
// every frame from the local selection. A single type shows its own buttons
// (or an open submenu of them), mobile units of several types the nation's
// common menus, ready buildings what they can produce and research with
// their queues. The buttons are hot zones whose handlers encode commands or
// arm the map-click, cast, placement and wall modes that the mouse pass on
// the map completes.
#pragma once

#include <cstdint>

#include "units/graphics.h"

struct MonsterType;
struct Nation;

// The nation's icon whose list is open, -1 for the top list.
extern int OpenSubmenu;
// What the panel showed last frame; another selection closes the submenu.
constexpr uint16_t kCommonMenuUnit = 7777;
extern const Nation* PanelOwner;
extern uint16_t PanelUnit;  // kCommonMenuUnit while a common menu is shown
extern const MonsterType* PanelType;
// The highest Magic of the single selected type; 0 in a common menu.
extern uint16_t CasterMagic;

// One button of the building panel: a type (kind 0) or an upgrade (kind 1)
// of the nation.
struct CmdEntry {
  const Nation* nation = nullptr;
  uint16_t index = 0;
  uint16_t kind = 0;
};
constexpr int kMaxCmdEntries = 18;
extern CmdEntry CmdEntries[kMaxCmdEntries];
extern int CmdEntryCount;

// A building waits to be placed by the next left click on the map: its
// type index, its nation, its footprint and the frame its ghost shows.
extern uint8_t BuildMode;
extern uint16_t BuildType;
extern uint8_t BuildNation;
extern int BuildSizeX, BuildSizeY;
extern FrameEntry BuildSprite;

// At start-up: no submenu open.
void InitPanelLayout();
// Every frame, after the info panel.
void BuildCommandPanel();
// The single type's buttons: -1 when the panel is complete, else the cell
// where the building entries start (the list's length with [EXTMENU], 0
// without buttons).
int BuildIconButtons();
// The menu of a mixed selection of mobile units; false when it holds none.
bool BuildCommonMenu();

// Button handlers, each of its hot zone's id.
void SubmenuClick(int icon);
void ImmediateOrderClick(int code);
void EnterMapClickMode(int code);
void EnterCastMode(int code);
void UpgradeIconClick(int upgrade);
void ProduceIconClick(int type);
void ProduceRowClick(int entry);
void CancelProductionClick(int entry);
void UpgradeRowClick(int entry);

// The map-click handlers of the order codes (nation, cell x, y; the
// commands go out for the local nation).
void MapClickMove(int nation, int x, int y);
void MapClickAttack(int nation, int x, int y);
void MapClickPatrol(int nation, int x, int y);
void MapClickAutoRepair(int nation, int x, int y);
void MapClickHarvest(int nation, int x, int y);
void MapClickUnload(int nation, int x, int y);
void MapClickAttackGround(int nation, int x, int y);
void MapClickLaunch(int nation, int x, int y);
void MapClickRally(int nation, int x, int y);
// The handler a map-click order code arms, or null.
void (*MapClickHandlerFor(int code))(int, int, int);
// The handler a spell code arms (codes 0..7, 9 and 10), or null.
void (*CastHandlerFor(int code))(int, int, int);
// A spell at the unit on the cell's centre, or else at the cell.
void CastAt(int code, int x, int y);
