// End to end on the kit's plains: a silo ordered by the player's command
// launches its missile in the real unit step; the missile is tracked and
// the nearest defence of another nation shoots it down before it lands.
#include <gtest/gtest.h>

#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "commands/cmdbuf.h"
#include "descriptions/monster_type.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "units/building.h"
#include "units/nation.h"
#include "units/unit.h"

namespace {

using play::PlayTest;
using namespace datakit::types;

// A finished building of the type, at the first cell from (x, y) to the
// right where it may stand.
Unit& Raise(Nation& n, int type, int x, int y) {
  while (x < msx && !CanPlace(n, type, x, y)) x++;
  const int id = CreateBuilding(n, type, x, y, false);
  EXPECT_GE(id, 0) << "type " << type << " at row " << y;
  Unit& b = *UnitTable[id < 0 ? 0 : id];
  while (b.BuildDone < b.BuildTotal) ConstructionStep(b);
  return b;
}

TEST_F(PlayTest, ASilosLaunchIsTrackedAndShotDownByTheNearestForeignDefence) {
  StartGame("plains96.kv");
  Nation& own = Nations[0];
  Nation& foe = Nations[1];
  ASSERT_TRUE(own.Mon[kMissileSilo]->SpecialFlags & MonsterType::SF_NUCLEAR);
  ASSERT_TRUE(foe.Mon[kMissileDefence]->SpecialFlags & MonsterType::SF_ANTINUCLEAR);
  ASSERT_EQ(own.NatMask & foe.NatMask, 0) << "two alliances";

  Unit& silo = Raise(own, kMissileSilo, 10, 10);
  // Nation 1's defences, one nearer the target than the other; nation 0's
  // own, nearer still, never answers its own missile.
  Unit& nearDefence = Raise(foe, kMissileDefence, 60, 60);
  Unit& farDefence = Raise(foe, kMissileDefence, 10, 80);
  Unit& ownDefence = Raise(own, kMissileDefence, 64, 68);
  const int tx = nearDefence.x + 4, ty = nearDefence.y + 6;
  const uint16_t lifeAtTarget = nearDefence.Life;

  ASSERT_TRUE(CmdSelectRect(0, silo.x, silo.y, silo.x, silo.y));
  ASSERT_TRUE(CmdLaunchSpecial(0, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty)));
  PlayFrame();
  ASSERT_NE(silo.LocalOrder, kNoOrder) << "the command gave the order";
  EXPECT_EQ(OrderAt(silo.LocalOrder).OrderType, OT_LaunchSpecial);

  int launchedAt = -1, answeredAt = -1, goneAt = -1;
  uint16_t missile = kFreeEntry;
  for (int f = 1; f <= 4000 && goneAt < 0; f++) {
    PlayFrame();
    if (launchedAt < 0 && NTrackedShots == 1) {
      launchedAt = f;
      missile = TrackedShots[0].Slot;
      EXPECT_EQ(silo.LocalOrder, kNoOrder) << "the order ends with the launch";
      EXPECT_EQ(silo.Reload, 5000);
      ASSERT_TRUE(ShotLive(missile));
      EXPECT_EQ(Shots[missile].TargetX, tx);
      EXPECT_EQ(Shots[missile].TargetY, ty);
    }
    if (launchedAt >= 0 && answeredAt < 0 && TrackedShots[0].Sent) answeredAt = f;
    if (launchedAt >= 0 && NTrackedShots == 0) goneAt = f;
  }
  // The launch order's cycles end in the frames, and the missile leaves.
  ASSERT_GE(launchedAt, 0) << "no missile after 4000 frames";
  EXPECT_LT(launchedAt, 1000);
  ASSERT_GE(answeredAt, launchedAt) << "no interceptor";
  EXPECT_LE(answeredAt, launchedAt + 1) << "answered in the tick after the launch";
  ASSERT_GE(goneAt, 0) << "the missile never ended";
  // Only the nearest defence of the other nation spent its charge.
  EXPECT_EQ(nearDefence.Charges, 0);
  EXPECT_EQ(farDefence.Charges, 1);
  EXPECT_EQ(ownDefence.Charges, 1);
  // Shot down on the way: the blast never reached its target.
  EXPECT_EQ(nearDefence.Life, lifeAtTarget);
  EXPECT_FALSE(nearDefence.Dead);
}

}  // namespace
