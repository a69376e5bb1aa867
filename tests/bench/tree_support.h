// Test support for the tree's users: a fresh device (support/fresh_device.h), whose DisplayInfo is the
// portrait 5-6-5 layout the tests draw with over plain arrays, and the trigonometric tables built.
#pragma once
#include <gtest/gtest.h>

#include "bench/tree.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"

class PlainDisplayTest : public FreshDevice {
 protected:
  void SetUp() override {
    FreshDevice::SetUp();
    ASSERT_EQ(DisplayInfo.yPitch, 480);
    BuildSinTable();
    BuildCosTable();
  }
};
