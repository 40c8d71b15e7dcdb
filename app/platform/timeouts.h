#pragma once

#include <chrono>

// Every network time-out of the app goes through here, so tests can shrink them all at once.
namespace timeouts {

int scaled(std::chrono::milliseconds limit);

// Test seam: divide every time-out by this factor (1 in the app), or by a part of it on a slow
// runner (NUVORA_TEST_TIME_SCALE, a whole factor).
void setDivisorForTest(int divisor);

} // namespace timeouts
