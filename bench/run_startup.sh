#!/usr/bin/env bash
# Start-up benchmark: the real solvane (the app library loaded at run time, as a returning user
# with the local platform up) against a reference window that draws the same kinds of text as
# the home screen's first frame with plain labels, both from one release build, N runs each,
# alternately, headless. Prints the medians and the ratios and fails when solvane needs more
# than 1.5 times the reference's time or 25 MiB more peak memory.
# Usage: bench/run_startup.sh [runs] [build folder]   (defaults: 15, build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-15}"
build="${2:-build/release}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" --target solvane app local_platform bench_text_window bench_startup

# The app fetches its catalogue after start; give it the local platform, as a user has a server.
server_pid=
if ! curl -fsS -m 2 http://127.0.0.1:8787/healthz >/dev/null 2>&1; then
  "$build/tools/local_platform/local_platform" --port 8787 >/dev/null &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    curl -fsS -m 1 http://127.0.0.1:8787/healthz >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$build/bench/startup/bench_startup" --runs "$runs" \
  "$build/solvane" "$build/bench/startup/bench_text_window"
