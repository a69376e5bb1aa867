// Test support for the tree's users: a portrait 5-6-5 DisplayInfo over a plain array, and the shared
// globals (DisplayInfo, TreeParams) put back as they were when the test ends.
#pragma once
#include <gtest/gtest.h>

#include "bench/tree.h"
#include "platform/gapi.h"

class PlainDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDisplay_ = DisplayInfo;
    savedParams_ = TreeParams;
    DisplayInfo = GXDisplayProperties{240, 320, 2, 480, 16, kfDirect565};
    BuildSinTable();
    BuildCosTable();
  }
  void TearDown() override {
    DisplayInfo = savedDisplay_;
    TreeParams = savedParams_;
  }

 private:
  GXDisplayProperties savedDisplay_{};
  TreeParamsRecord savedParams_{};
};
