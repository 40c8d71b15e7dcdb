#pragma once

#include <chrono>

// Every network time-out of the app goes through here, so tests can shrink them all at once.
namespace timeouts {

int scaled(std::chrono::milliseconds limit);

// Test seam: divide every time-out by this factor (1 in the app).
void setDivisorForTest(int divisor);

} // namespace timeouts
