// The allocation counter of the test_engine executable (its replaced operator new lives in
// engine_draw.cpp): counts the allocations of the calling thread between start and stop.
#pragma once

namespace gorv::test {

void startCountingAllocations();
long stopCountingAllocations();  // the allocations counted since the start

}  // namespace gorv::test
