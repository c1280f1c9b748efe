#!/usr/bin/env bash
# Installs the dependencies, builds, starts the substitute content service on
# loopback (making the development CA on first use) and runs vyrspace against
# it. Arguments go to the program (see the usage below). Without a display,
# says so and runs headless for a short while instead. The service stops when
# this ends.
set -euo pipefail
# The program runs where this was started, so relative file names hold.
start_dir="$PWD"
cd "$(dirname "$0")"
repo="$PWD"

usage() {
  cat <<'EOF'
Usage: ./run.sh [--help] [ARGS...] [-- ARGS...]

Installs the dependencies, builds, starts the substitute content service on
loopback and runs vyrspace against it (--server-url and --ca-file point at
the service). Every other argument goes to vyrspace; after "--" even the
ones this script would read. For example:
  ./run.sh clip.mp4                                  play a video file
  ./run.sh --fullscreen
  ./run.sh -- --start-instruction '{"action":0}'     start in the short-video feed
The options of vyrspace: build/bin/vyrspace --help (once built).
EOF
}

prog_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --) shift; prog_args+=("$@"); break ;;
    *) prog_args+=("$1"); shift ;;
  esac
done

scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vyrspace vyr-content-sim

data_dir="${VYR_SIM_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/vyrspace/content-sim}"
ca_file="$(scripts/dev-ca "$data_dir/tls")"
ca_file="$(cd "$(dirname "$ca_file")" && pwd)/$(basename "$ca_file")"  # the program runs elsewhere

sim_out="$(mktemp)"
build/bin/vyr-content-sim --data-dir "$data_dir" >"$sim_out" &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$sim_out"
}
trap cleanup EXIT

# The first start makes the media (a few seconds).
port=""
for _ in $(seq 1 600); do
  port="$(sed -n 's/.*ready port=\([0-9]*\).*/\1/p' "$sim_out" | head -n1)"
  [ -n "$port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "run.sh: the content service did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "run.sh: the content service did not report ready" >&2; exit 1; }
echo "run.sh: content service on https://127.0.0.1:$port/ (trusting $ca_file)"

sim_args=(--server-url "https://127.0.0.1:$port/" --ca-file "$ca_file")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; running headless for 300 frames instead."
  (cd "$start_dir" && "$repo/build/bin/vyrspace" --headless --frames 300 "${sim_args[@]}" "${prog_args[@]}")
else
  (cd "$start_dir" && "$repo/build/bin/vyrspace" "${sim_args[@]}" "${prog_args[@]}")
fi
