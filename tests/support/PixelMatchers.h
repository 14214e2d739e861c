// Pixel checks for window tests on the headless display: a rectangle in one
// colour, or every pixel against a rule, with the actual and expected
// images written as PNGs when they differ.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HeadlessApp.h"

namespace TestSupport {

// Every pixel the screen shows of window within rect (window coordinates,
// inclusive) is color (0x00RRGGBB).
::testing::AssertionResult WindowAreaIs(HeadlessApp& app, BWindow* window, BRect rect,
                                        uint32 color);

// Every pixel of rect equals expected(x, y) (window coordinates, 0x00RRGGBB).
// On a difference, <name>-actual.png and <name>-expected.png are written.
::testing::AssertionResult WindowMatches(HeadlessApp& app, BWindow* window, BRect rect,
                                         const std::function<uint32(int32 x, int32 y)>& expected,
                                         const std::string& name);

} // namespace TestSupport
