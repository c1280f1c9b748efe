#!/usr/bin/env bash
# Installs the dependencies, builds, and runs vyrspace on its embedded default.
# Arguments after -- go to the program. Without a display, says so and runs
# headless for a short while instead.
set -euo pipefail
cd "$(dirname "$0")"

prog_args=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; prog_args=("$@"); break; fi
  shift
done

scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vyrspace

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; running headless for 300 frames instead."
  exec build/bin/vyrspace --headless --frames 300 "${prog_args[@]}"
fi
exec build/bin/vyrspace "${prog_args[@]}"
