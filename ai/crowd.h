// The computer opponent's army squads: ten attack squads and a guard per
// city. A squad gathers the nation's free warriors, keeps a list of
// enemies and sends every member against them (casting a spell where it
// can), and otherwise moves as a block towards its goal, choosing each next
// square by a cost of crowding, momentum and distance. The guard stays in
// the town. Positions and squares are in 4x4-cell blocks.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kCrowdEnemies = 32;
constexpr int kCrowdMembersMax = 1023;  // what one gathering collects at most

// The squad record; the save file keeps its fields as they stand.
struct Crowd {
  enum : uint8_t { Active = 1 << 0 };
  const char* Name = nullptr;
  uint8_t Spare4[2] = {};
  uint8_t Nation = 0;
  uint8_t Flags = 0;  // Active
  uint16_t MemberCount = 0;
  std::vector<uint16_t> Members;  // MemberCount OIDs, 0xFFFF a gap
  int32_t LastMoveX = 0, LastMoveY = 0, LastMoveLen = 0;  // the last change of the target square
  int32_t Target[6] = {};  // x0, y0, w, h, x1, y1
  int32_t Box[6] = {};     // the blocks its members occupy, likewise
  int32_t Spare74[2] = {};
  int32_t GoalX = 0, GoalY = 0;
  int32_t Idle = 0, Total = 0;  // members without an order, live members
  int32_t Mode = 0;  // 1 after gathering, 2 split off the guard
  int32_t Spare102 = 0;
  uint16_t Enemies[kCrowdEnemies];  // 0xFFFF empty
  int32_t LastScore = 0;  // the cost of the chosen target square

  // Inactive, no members, no enemies.
  Crowd();
};

// Takes every free warrior of the nation; the squad becomes active only
// with more than CROWD_MIN_MEMBERS of them. Its goal is nation 0's town.
void GatherCrowd(Crowd& crowd, uint8_t nation);
// Every member is let go; the squad becomes inactive.
void DisbandCrowd(Crowd& crowd);
// Releases the guard's first members beyond what the farms call for; true
// when it did.
bool TrimCrowd(Crowd& crowd);
// Recounts idle and live members, drops the gone ones, and the member box.
void CrowdBounds(Crowd& crowd);
// An attack squad's turn in the city step.
void ProcessCrowd(Crowd& crowd);
// Sends every member against the listed enemies; true when one lives.
bool CrowdAttack(Crowd& crowd, int priority);
// The next target square: the cheapest by ScoreCrowdArea.
void ChooseCrowdArea(Crowd& crowd);
int ScoreCrowdArea(const Crowd& crowd, int x0, int y0, int w, int h);
// Members walk to the target square in a block, row by row.
void FormUpCrowd(Crowd& crowd);
// The guard clears its own buildings' blocks and stays in the town.
void KeepCrowdTogether(Crowd& crowd);
// A squad learns an enemy unit.
void CrowdAddEnemy(Crowd& crowd, uint16_t oid);

// A unit of the nation in or near the block of (x, y), in the order
// towers, buildings, workers, warriors; 0xFFFF none.
uint16_t FindEnemyNear(int x, int y, uint8_t nation);
