#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest:
# the normal build (unit, end-to-end, real window under Xvfb), the unit tests and the hostile-number
# table again under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded sound tests under
# ThreadSanitizer, and a short fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/install-deps.sh"

# Every build here treats a warning of our code as an error (GORV_WERROR); the demo's build in
# scripts/run-demo.sh does not, so that a newer compiler never stops a player.
# Each build has a folder of its own: build/ is the demo's (scripts/run-demo.sh), so testing
# never rebuilds the player's build nor touches the demo staged there.
echo "== build and test (release)"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORV_TESTS=ON -DGORV_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" -j"$jobs" --output-on-failure --timeout 300

echo "== unit tests under address and undefined-behaviour sanitizers"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DGORV_TESTS=ON -DGORV_SANITIZE=ON -DGORV_WERROR=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir "$root/build-asan" -j"$jobs" -L unit --output-on-failure --timeout 300
echo "== hostile numbers on the sanitizer build"
# Every number a game holds, set in turn beyond the integer range, played by the sanitizer build
# of the binary: any overflow or out-of-range conversion is a report that ends the run.
GORV_HOSTILE_VALUES=3E9,1E38,-1E38 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j"$jobs" -L numbers --output-on-failure --timeout 300

echo "== sound tests with a second thread under ThreadSanitizer"
# Only the sound tests are built and run: they hold the threaded code (the music feeder, and
# the whole-sound resampler's second channel).
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORV_TESTS=ON -DGORV_TSAN=ON -DGORV_WERROR=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target test_sound
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 ${TSAN_OPTIONS:-}" "$root/build-tsan/tests/test_sound" \
  --gtest_filter='Streamed*:Loopback*:Resample*' --gtest_brief=1

echo "== fuzzing"
# Here a missing clang or libFuzzer is a failure, not a skip: install-deps.sh installs both.
GORV_WERROR=ON FUZZ_REQUIRED=1 bash "$root/scripts/fuzz.sh"
