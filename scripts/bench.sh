#!/usr/bin/env bash
# Builds Lumo optimised and runs every benchmark program in bench/ against the same private services as
# scripts/test.sh (X display, session bus with keyring, sound server with a pipe microphone) and a temporary
# home. Each program reports its own ratios against a baseline measured in the same run, so the numbers survive
# a noisy machine. Exits 0 when every program ran to its end. Arguments go to every program.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bootstrap and build see the real home, whose cache holds the whisper.cpp build.
bash scripts/bootstrap.sh
source scripts/lib/build.sh
LUMO_BUILD_TYPE=Release lumo_build "$PWD" "$PWD/build-bench" benchmarks

services=$(mktemp -d /tmp/lumo-bench.XXXXXX)
source scripts/lib/services.sh
cleanup() {
  lumo_stop_services
  rm -rf "$services"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
lumo_start_services "$services"

status=0
for bench in build-bench/bench/bench_*; do
  # The build folder also holds each program's generated-code folder.
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@" || { echo "bench.sh: $(basename "$bench") failed" >&2; status=1; }
done
exit "$status"
