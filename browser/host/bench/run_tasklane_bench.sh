#!/usr/bin/env bash
# Runs tasklane_bench of a build folder (default build/) on the caller's
# display, or on a private Xvfb when there is none; the Xvfb ends with this
# script. Further arguments go to the benchmark.
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../.ci/lib.sh"

BUILD=${BRELO_BUILD_DIR:-$BRELO_ROOT/build}
BENCH=$BUILD/browser/host/tasklane_bench
if [[ ! -x $BENCH ]]; then
  echo "no $BENCH: build it with: ninja -C $BUILD tasklane_bench" >&2
  exit 1
fi
if [[ -z ${DISPLAY:-} ]]; then
  brelo_start_xvfb
fi
# The tests' drawing settings, unless the caller gives others.
export GDK_GL=${GDK_GL:-disable} WEBKIT_DISABLE_COMPOSITING_MODE=${WEBKIT_DISABLE_COMPOSITING_MODE:-1}
uptime
"$BENCH" "$@"
