// GoogleTest checks against golden images:
//
//   EXPECT_FRAME_MATCHES(frame, 128, 64, "golden/battery.png");
//
// fails the test with the comparison's message when the frame differs from
// the reference; ASSERT_FRAME_MATCHES also ends the test. Only this header
// needs GoogleTest; preview/golden.h does not.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "preview/golden.h"

namespace mono::golden {

inline ::testing::AssertionResult frame_matches(const std::uint8_t* buffer, int width, int height,
                                                const std::string& png_path) {
  const Result result = compare(buffer, width, height, png_path);
  if (!result.matches) return ::testing::AssertionFailure() << result.message;
  // A written reference is worth a line in the test's output.
  if (result.message.rfind("updated", 0) == 0) std::printf("%s\n", result.message.c_str());
  return ::testing::AssertionSuccess();
}

}  // namespace mono::golden

#define EXPECT_FRAME_MATCHES(buffer, width, height, png_path) \
  EXPECT_TRUE(::mono::golden::frame_matches((buffer), (width), (height), (png_path)))
#define ASSERT_FRAME_MATCHES(buffer, width, height, png_path) \
  ASSERT_TRUE(::mono::golden::frame_matches((buffer), (width), (height), (png_path)))
