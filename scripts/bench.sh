#!/usr/bin/env bash
# Builds Lumo optimised and runs every benchmark program in bench/ against the same private services as
# scripts/test.sh (X display, session bus with keyring, sound server with a pipe microphone) and a temporary
# home. The build has the test hooks, so the benchmarks can point the providers at loopback servers; the hooks
# only read an environment variable when an engine is configured and change no timing. Each program measures
# its contestants and their bare baselines in interleaved rounds and prints one "GOAL" line per goal, with a
# verdict only where the machine's own noise allows one; they are gathered and counted at the end. Exits 1
# when a program failed or a goal was missed. Arguments go to every program.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bootstrap and build see the real home, whose cache holds the whisper.cpp build.
bash scripts/bootstrap.sh
source scripts/lib/build.sh
LUMO_BUILD_TYPE=Release LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON" lumo_build "$PWD" "$PWD/build-bench" benchmarks

services=$(mktemp -d /tmp/lumo-bench.XXXXXX)
source scripts/lib/services.sh
# The process group of the benchmark that runs now: everything it started is in it.
group=
end_group() {
  [ -z "$group" ] || kill -- "-$group" 2>/dev/null || true
  group=
}
cleanup() {
  end_group
  lumo_stop_services
  rm -rf "$services"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
lumo_start_services "$services"

echo "bench.sh: load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
status=0
output="$services/output"
for bench in build-bench/bench/bench_*; do
  # The build folder also holds each program's generated-code folder.
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  # Each program runs in a process group of its own, which is ended with it: what an aborted benchmark
  # started (a Lumo, a tray host) would otherwise go on running, and a Lumo left behind keeps the
  # single-instance name and turns every later benchmark's Lumo away.
  setsid bash -c 'out=$1; shift; "$0" "$@" | tee -a "$out"; exit "${PIPESTATUS[0]}"' "$bench" "$output" "$@" &
  group=$!
  wait "$group" || { echo "bench.sh: $(basename "$bench") failed" >&2; status=1; }
  end_group
done
echo "== goals (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
grep '^GOAL ' "$output" | sed 's/^GOAL /  /' || true
count() { grep -c -- "^GOAL .*-> $1" "$output" || true; }
missed=$(count missed)
echo "bench.sh: $(count met) met, $missed missed, $(count 'no verdict') no verdict, $(count 'figure only') figures only"
[ "$missed" -eq 0 ] || status=1
exit "$status"
