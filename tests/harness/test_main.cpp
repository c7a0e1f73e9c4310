// Every test starts on the headless backend, and leaves the game's state
// as a fresh program has it (see tests/fresh_state.h).
#include <gtest/gtest.h>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "commands/executor.h"
#include "commands/lockstep.h"
#include "commands/session.h"
#include "commands/startpos.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/cursor.h"
#include "engine/random.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/keycommands.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/fog.h"
#include "map/fog_cover_draw.h"
#include "map/fog_draw.h"
#include "map/mapview.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tests/harness/fresh_state.h"
#include "ui/cmdpanel.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "ui/widgets.h"
#include "units/building.h"
#include "units/graphics.h"
#include "units/nature.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

class FreshState : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { fresh::EndTest(); }
};

void KeepFreshGlobals() {
  using fresh::Keep;
  // The map and its layers.
  Keep(msx), Keep(msy), Keep(TileMap), Keep(HeightMap), Keep(UnitMap), Keep(AirMap), Keep(CorpseMap);
  Keep(FogMap), Keep(LLock), Keep(LMap), Keep(WLock), Keep(WMap), Keep(CellLocks), Keep(TileFlags);
  Keep(mapx), Keep(mapy), Keep(minix), Keep(miniy), Keep(StartPos), Keep(ResMap), Keep(PresenceMap);
  // The start cells a network start drew.
  Keep(RandStartX), Keep(RandStartY);
  // The tiles' pictures, and the weapons with the spells' role weapons, all
  // read once at start-up.
  Keep(TilePics), Keep(HalfTilePics), Keep(Weapons), Keep(NWeapons), Keep(NucluseWeapons), Keep(IdWeapon);
  // The sessions and players of the last network set-up, and its lockstep
  // counters, slots and races.
  Keep(NSessions), Keep(NNetConnections), Keep(PlayerIDs), Keep(MyPlayerID), Keep(HostPlayerID);
  Keep(CurSlots), Keep(NextSlots), Keep(NetFrame), Keep(LastSentRand), Keep(SyncErrors), Keep(SyncDelta);
  Keep(NetWaiting), Keep(PlayerRaces), Keep(StartReceived), Keep(NetNation), Keep(MapName);
  // The spells' prices of the nation files, read at start-up too.
  for (Nation& n : Nations) Keep(n.MagicCost);
  // The resource kinds and the corners' resources of "nres.dat" and the map.
  Keep(ResourceKind), Keep(TileKind), Keep(TileMask), Keep(CornerKind), Keep(CornerAmount);
  // Stocks, the random table, the clock and the players.
  Keep(ResStock), Keep(ResBonus), Keep(RandTable), Keep(RandIndex), Keep(GameTickNo), Keep(SyncRandSample);
  Keep(SyncIndexSample), Keep(NationStats), Keep(MyUnitCount), Keep(OtherUnitCount), Keep(LocalNation), Keep(NPlayers), Keep(EditorMode);
  // The relief's light and its tile cache's count, the draw count.
  Keep(LightDir), Keep(LitMisses);
  Keep(RlcDrawCount), Keep(RlcVectorBlits), Keep(ModTable), Keep(HELP_REQUEST_RADIUS);
  // The shell's window, input and display, the screen's image and clip, the
  // view and panels' layout, the loops' flags, the fog's and darkness
  // tables, the mouse modes and the settings.
  Keep(MainWnd), Keep(AppActive), Keep(mx), Keep(my), Keep(lp), Keep(rp), Keep(LeftHeld), Keep(RightHeld);
  Keep(InputPassDone), Keep(LastKey), Keep(KeyWaiting), Keep(DisplayReady), Keep(ShuttingDown);
  // The mouse cursor: its set, place and save-under blocks.
  Keep(CursorSet), Keep(CursorFrame), Keep(CursorHotX), Keep(CursorHotY), Keep(CursorPosX), Keep(CursorPosY);
  Keep(CursorOldX), Keep(CursorOldY), Keep(CursorBusy), Keep(CursorSave);
  Keep(BufPitch), Keep(BufRows), Keep(ImagePitch), Keep(ImageRows), Keep(ScreenWidth), Keep(ScreenHeight);
  Keep(RSCRSizeX), Keep(LPitch), Keep(ScreenModeMenu), Keep(PaletteMade), Keep(PalEntries), Keep(DDError);
  Keep(ClipLeft), Keep(ClipTop), Keep(ClipRight), Keep(ClipBottom), Keep(ClipWidth), Keep(ClipHeight);
  Keep(ClipPitch), Keep(ClipRows), Keep(smapx), Keep(smapy), Keep(smaplx), Keep(smaply), Keep(ViewCols);
  Keep(ViewRows), Keep(HalfView), Keep(CellShift), Keep(PanelCellW), Keep(PanelCellH), Keep(InfoGridCols);
  Keep(InfoGridRows), Keep(InfoGridX), Keep(InfoGridY), Keep(CmdGridCols), Keep(CmdGridRows), Keep(CmdGridX);
  Keep(CmdGridY), Keep(FullRedraw), Keep(QuitLoop), Keep(MenuRequest), Keep(MenuRequestKind);
  Keep(ShowHealthBars), Keep(HideDebugInfo), Keep(EditorHelp), Keep(ShowBlockInfo), Keep(DarkBShade);
  Keep(DarkW), Keep(Dark003xr), Keep(Dark003xr1), Keep(DarkFog), Keep(FogOn), Keep(FogLevels);
  Keep(FogCoverOn), Keep(FogCoveredSprites);
  Keep(DragAnchorX), Keep(DragAnchorY), Keep(DragActive), Keep(ReplyPending), Keep(ReplyKind);
  Keep(MapClickMode), Keep(CommandMode), Keep(PlaceType), Keep(BuildMode), Keep(BuildType), Keep(ModeWidth);
  Keep(ModeHeight);
  Keep(FpsCount), Keep(FpsSecond), Keep(FPS), Keep(TickStart), Keep(LastAutoSave), Keep(GameStartTime);
  Keep(RemapTables), Keep(TerrainKindCount), Keep(DefaultNeighbour), Keep(KindPairCount), Keep(KindPairs);
  Keep(KindCompat), Keep(CornerMap), Keep(HillPen), Keep(PaintPen), Keep(HillStep), Keep(PaintKind);
  Keep(HillMode), Keep(PaintMode), Keep(PickStartPos), Keep(WallToolArmed), Keep(WallDragStarted);
  Keep(NationSwitchMode), Keep(FreePlacement), Keep(DialogDone), Keep(StartRes);
  Keep(WarVolume), Keep(WorkVolume), Keep(OrderVolume), Keep(ExtraVolume), Keep(GameDelay), Keep(MsgX), Keep(MsgY), Keep(MsgLine1), Keep(MsgLine2);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plat::Init(plat::Backend::Headless);
  KeepFreshGlobals();
  calls::ConnectPresentation();
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return RUN_ALL_TESTS();
}
