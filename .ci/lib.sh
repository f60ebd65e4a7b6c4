# shellcheck shell=bash
# Shell functions shared by .ci/run, scripts/test and scripts/demo: configure
# and build a tree, name the targets the tests need, run ctest, and start a
# private X display. Programs started in the background are kept by pid and
# ended at exit. Source it; it sets no shell options of its own.

BRELO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BRELO_JOBS=$(nproc)
BRELO_STARTED_PIDS=()
# The labels of the tests the ASan + UBSan build runs (.ci/run, .ci/sanitizer-build).
BRELO_SANITIZER_LABELS='parsers|threads|processes'

brelo_end_started() {
  local pid
  for pid in "${BRELO_STARTED_PIDS[@]}"; do
    # A killed child waits with a failure; under set -e that must not end
    # the caller from its exit trap with another code.
    kill "$pid" 2>/dev/null && { wait "$pid" 2>/dev/null || true; }
  done
  BRELO_STARTED_PIDS=()
  return 0
}
trap brelo_end_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# brelo_configure <build dir> <gcc|clang> [cmake options...]
# Asks CMake's file API for the code model too, so .ci/targets.py can pick
# the targets of a run.
brelo_configure() {
  local build=$1 compiler=$2
  shift 2
  local cc=gcc cxx=g++
  if [[ $compiler == clang ]]; then cc=clang cxx=clang++; fi
  mkdir -p "$build/.cmake/api/v1/query"
  : >"$build/.cmake/api/v1/query/codemodel-v2"
  cmake -S "$BRELO_ROOT" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER="$(command -v "$cc")" -DCMAKE_CXX_COMPILER="$(command -v "$cxx")" "$@"
}

# brelo_configure_main <build dir>: the g++ build of everything that the
# README's commands build, test and run. Line tables are all the debug
# information its backtraces need; the test programs' own sources are
# optimised for compile time (cmake/BreloToolchain.cmake), the benchmarks and
# everything they measure keep -O2.
brelo_configure_main() {
  brelo_configure "$1" gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELO_BENCH=ON \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DBRELO_TEST_OPTIMIZATION=-Og
}

# brelo_build <build dir> [targets...]: all targets when none are named.
brelo_build() {
  local build=$1
  shift
  ninja -C "$build" -j "$BRELO_JOBS" "$@"
}

# brelo_targets <build dir> tests [label regex] | fuzzers: one target name a
# line (see .ci/targets.py).
brelo_targets() {
  /usr/bin/python3 "$BRELO_ROOT/.ci/targets.py" "$@"
}

# brelo_build_named <build dir> <target names, one a line> [ninja options...]
brelo_build_named() {
  local build=$1 names=$2
  shift 2
  if [[ -z $names ]]; then
    echo "nothing to build in $build"
    return 0
  fi
  # shellcheck disable=SC2086  # one target name a word
  brelo_build "$build" "$@" $names
}

# brelo_build_tests <build dir> <label regex> [ninja options...]: the test
# targets that run tests with such labels; with BRELO_SANITIZER_SHARD set
# ("K/N"), only the Kth of N shares of their test executables. Their names
# are kept in <build>/selected-targets.txt, so test executables left out on
# purpose are not taken for ones that failed to build.
brelo_build_tests() {
  local build=$1 labels=$2 names shard=()
  shift 2
  [[ -z ${BRELO_SANITIZER_SHARD:-} ]] || shard=(--shard "$BRELO_SANITIZER_SHARD")
  names=$(brelo_targets "$build" tests "$labels" "${shard[@]}") || return 1
  echo "$names" >"$build/selected-targets.txt"
  echo "$(grep -c . <<<"$names") test targets for the labels $labels${shard:+, shard ${shard[1]}}"
  brelo_build_named "$build" "$names" "$@"
}

# brelo_ctest <build dir> <log file> [ctest options...]
# The README's test command, its output kept in the log file as well. Files
# that tests keep for a person to look at (an image that differed, a window's
# screenshot) go under $BRELO_TEST_ARTIFACTS: artifacts/<build folder>/.
brelo_ctest() {
  local build=$1 log=$2
  shift 2
  local status=0
  export BRELO_TEST_ARTIFACTS=${BRELO_TEST_ARTIFACTS:-$BRELO_ROOT/artifacts/$(basename "$build")}
  local displays=()
  if [[ -n ${BRELO_TEST_DISPLAYS:-} ]]; then displays=(--resource-spec-file "$BRELO_TEST_DISPLAYS"); fi
  (cd "$build" && ctest --output-on-failure -j "$BRELO_JOBS" "${displays[@]}" "$@") 2>&1 | tee "$log" || status=$?
  brelo_slowest_tests "$log" 20
  brelo_check_all_tests_built "$build" || status=1
  return "$status"
}

# A test executable that was not built shows up only as <name>_NOT_BUILT,
# without labels, so a label filter would pass over it in silence. Where only
# selected targets were built, the others are not missing.
brelo_check_all_tests_built() {
  local build=$1 missing
  missing=$(cd "$build" && ctest -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: \(.*\)_NOT_BUILT$/\1/p')
  if [[ -n $missing && -f $build/selected-targets.txt ]]; then
    missing=$(grep -xF -f <(echo "$missing") "$build/selected-targets.txt" || true)
  fi
  if [[ -n $missing ]]; then
    echo "test executables not built in $build: ${missing//$'\n'/ }" >&2
    return 1
  fi
}

# brelo_slowest_tests <ctest log> <count>: the longest tests of the run, so
# that a stage's time can be read where it goes.
brelo_slowest_tests() {
  echo "slowest tests:"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$1" |
    sort -rn | head -"$2" | awk '{ printf "  %7.2f s  %s\n", $1, $2 }'
}

# The closing counts of a ctest log: "<passed> <failed> <skipped>".
brelo_ctest_counts() {
  local log=$1 total failed skipped
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.*% tests passed, \([0-9]*\) tests\{0,1\} failed out of.*/\1/p' "$log" | tail -1)
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  echo "$(( ${total:-0} - ${failed:-0} - skipped )) ${failed:-0} $skipped"
}

# _brelo_xvfb: a private X server on a free display number (Xvfb picks it and
# reports it through -displayfd), its number in BRELO_XVFB_NUMBER. Ended at
# exit. -noreset: by default the server resets when its last client leaves
# and refuses connections meanwhile, which a test starting just then took for
# a missing display.
_brelo_xvfb() {
  local fifo_dir number=""
  BRELO_XVFB_NUMBER=""
  fifo_dir=$(mktemp -d)
  mkfifo "$fifo_dir/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    3>"$fifo_dir/displayfd" >"$fifo_dir/xvfb.log" 2>&1 &
  local pid=$!
  BRELO_STARTED_PIDS+=("$pid")
  read -r -t 20 number <"$fifo_dir/displayfd" || true
  if [[ -z $number ]]; then
    echo "Xvfb did not start:" >&2
    cat "$fifo_dir/xvfb.log" >&2
    rm -rf "$fifo_dir"
    return 1
  fi
  rm -rf "$fifo_dir"
  BRELO_XVFB_NUMBER=$number
  BRELO_XVFB_PID=$pid
}

# brelo_start_xvfb: a private X server; exports DISPLAY.
brelo_start_xvfb() {
  _brelo_xvfb || return 1
  export DISPLAY=":$BRELO_XVFB_NUMBER"
  echo "Xvfb $DISPLAY (pid $BRELO_XVFB_PID)"
}

# brelo_start_test_displays <count> <resource file>: private X servers for the
# tests that take the pointer and keyboard (RESOURCE_LOCK x_display, see
# cmake/BreloProject.cmake), so that up to <count> of them run at once, each
# on a display of its own. Writes ctest's resource file and exports its path
# as BRELO_TEST_DISPLAYS, which brelo_ctest hands to ctest. Without them
# those tests take turns on DISPLAY.
brelo_start_test_displays() {
  local count=$1 resources=$2 i entries=()
  for ((i = 0; i < count; i++)); do
    _brelo_xvfb || return 1
    entries+=("{\"id\": \"$BRELO_XVFB_NUMBER\", \"slots\": 1}")
  done
  local IFS=,
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"x_displays": [%s]}]}\n' "${entries[*]}" >"$resources"
  export BRELO_TEST_DISPLAYS=$resources
  echo "test displays: $count Xvfb servers ($resources)"
}
