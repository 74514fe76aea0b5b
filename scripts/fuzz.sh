#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/fuzz_*.cpp) with clang in their own build folder and
# runs each for FUZZ_SECONDS (default 30), seeded from tests/fuzz/corpus/<target>/ when present,
# several at a time. Exits non-zero when a target crashes or fails to build; skips (exit 0)
# without clang/libFuzzer, unless FUZZ_REQUIRED=1.
#   FUZZ_SECONDS=N   time per target
#   FUZZ_BUILD=DIR   build folder (default build-fuzz beside the sources)
#   FUZZ_TARGETS="fuzz_a fuzz_b"   only these targets
#   FUZZ_SEED=N      libFuzzer's seed (default 1, so that CI runs walk the same inputs; 0 picks
#                    a fresh one, for long runs that look for new faults)
#   FUZZ_JOBS=N      targets run at once (default half the processors, at least 1)
#   GORV_WERROR=ON   warnings of our code are errors (scripts/test.sh sets it; off by default)
#   FUZZ_REQUIRED=1  a missing clang or libFuzzer fails the run (exit 1) instead of skipping it:
#                    scripts/test.sh sets it, so that its fuzz build cannot vanish unnoticed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
seed=${FUZZ_SEED:-1}
build=${FUZZ_BUILD:-$root/build-fuzz}

skip() {
  if [ "${FUZZ_REQUIRED:-0}" = 1 ]; then
    echo "fuzz: FAILED: $1, and FUZZ_REQUIRED=1 asks for the fuzz build (scripts/install-deps.sh installs it)"
    exit 1
  fi
  echo "fuzz: skipped: $1"
  exit 0
}

command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1 || skip "clang/clang++ not installed"

# libFuzzer ships in the compiler-rt package (libclang-rt-14-dev on Debian); probe it directly.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
cat >"$probe/probe.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
EOF
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 \
  || skip "clang cannot link libFuzzer (install libclang-rt-14-dev)"

echo "== fuzz: configure and build in $build"
jobs=$(nproc)
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORV_FUZZ=ON -DGORV_TESTS=OFF -DGORV_WERROR="${GORV_WERROR:-OFF}" >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; echo "fuzz: configure failed"; exit 1; }
cmake --build "$build" -j"$jobs" --target gorv_fuzzers

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  for src in "$root"/tests/fuzz/fuzz_*.cpp; do
    [ -e "$src" ] || continue
    targets+=("$(basename "$src" .cpp)")
  done
fi
[ ${#targets[@]} -gt 0 ] || skip "no fuzz targets"

jobs_at_once=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs_at_once" -ge 1 ] 2>/dev/null || jobs_at_once=1

# Runs one target; its output goes to its own log, and its exit status tells how it ended.
run_target() {
  local t=$1 exe=$2
  # New inputs go to a working corpus in the build folder; the seeds in the tree stay untouched.
  local work="$build/corpus/$t" artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  local dirs=("$work")
  [ -d "$root/tests/fuzz/corpus/$t" ] && dirs+=("$root/tests/fuzz/corpus/$t")
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -seed="$seed" -artifact_prefix="$artifacts/" "${dirs[@]}" >"$build/$t.log" 2>&1
}

# What a finished target ran, or why it failed.
report() {
  local t=$1 status=$2
  if [ "$status" -eq 0 ]; then
    echo "== fuzz: $t: $(grep -a -E "^stat::(number_of_executed_units|average_exec_per_sec):" "$build/$t.log" \
      | sed 's/^stat:://' | tr -s ' ' | tr '\n' ' ')"
  else
    tail -n 60 "$build/$t.log"
    echo "fuzz: $t FAILED (artifacts in $build/artifacts/$t, log in $build/$t.log)"
  fi
}

echo "== fuzz: ${#targets[@]} targets for ${seconds}s each, $jobs_at_once at a time"
failed=()
declare -A running=()  # pid -> target
finish_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  report "${running[$pid]}" "$status"
  [ "$status" -eq 0 ] || failed+=("${running[$pid]}")
  unset "running[$pid]"
}
for t in "${targets[@]}"; do
  exe=$(find "$build" -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "fuzz: $t was not built"
    failed+=("$t")
    continue
  fi
  while [ ${#running[@]} -ge "$jobs_at_once" ]; do finish_one; done
  run_target "$t" "$exe" &
  running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
