// The computer opponent's plan ("Default.ai"), read with the kit's
// identifiers as a nation file hands them over.
#include <string>
#include <vector>

#include "descriptions/ai_plan.h"
#include "tests/fuzz/frame.h"
#include "tools/datakit/types.h"
#include "units/nation.h"

namespace {

std::vector<std::string> TypeIds() {
  std::vector<std::string> ids;
  for (const auto& t : datakit::types::kTypes) ids.emplace_back(t.id);
  return ids;
}
const std::vector<std::string> kTypes = TypeIds();
const std::vector<std::string> kUpgrades = {"UPG_ATTACK1", "UPG_ATTACK2", "UPG_ARMOUR1", "UPG_KEEP", "UPG_CASTLE"};

}  // namespace

void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.ai", data, size);
  LoadAiPlan("fuzz.ai", Nations[2], kTypes, static_cast<int>(kTypes.size()), kUpgrades,
             static_cast<int>(kUpgrades.size()));
  fuzz::EndInput();
  return 0;
}
