// Every test starts on the headless backend.
#include <gtest/gtest.h>

#include "platform/platform.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plat::Init(plat::Backend::Headless);
  return RUN_ALL_TESTS();
}
