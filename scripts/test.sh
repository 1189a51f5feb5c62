#!/usr/bin/env bash
# Builds Lumo and runs every test against private services: an X server with a window manager, a sound
# server with a pipe source as its microphone, and a D-Bus session with an unlocked keyring. Tests get a
# temporary home folder and never see the real one. Exits with CTest's status. Arguments go to CTest
# (e.g. -R tst_Name runs one test). LUMO_SANITIZE=1 builds into build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, so any memory fault, leak or undefined behaviour fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/bootstrap.sh
source scripts/lib/build.sh
# The test hooks let tests point the provider API roots at loopback servers.
if [ "${LUMO_SANITIZE:-0}" = 1 ]; then
  # Unoptimised: it builds in a third of the time the instrumented optimiser needs, and keeps assertions on.
  build="$root/build-asan"
  LUMO_BUILD_TYPE="${LUMO_BUILD_TYPE:-Debug}" LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=ON" \
    lumo_build "$root" "$build" lumo-tests
else
  build="$root/build"
  LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=OFF" lumo_build "$root" "$build"
fi

services=$(mktemp -d /tmp/lumo-test.XXXXXX)
source scripts/lib/services.sh
cleanup() {
  lumo_stop_services
  rm -rf "$services"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
lumo_start_services "$services"

# Set after the services start, so they apply to the tests only. Allocation stacks are unwound from unwind
# tables rather than frame pointers, which the system libraries lack, so that a suppression can name the
# library function that leaked. glib's slice allocator is switched off so that a glib list or object we
# forget to free is seen as a leak.
if [ "${LUMO_SANITIZE:-0}" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export G_SLICE=always-malloc G_DEBUG=gc-friendly
fi

export LUMO_TEST_SERVICES=1
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" || status=$?

# Every C++ file follows .clang-format; a file that differs fails the run after the tests have run.
if ! git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 -r clang-format --dry-run -Werror); then
  echo "test.sh: the files above differ from .clang-format (clang-format -i fixes them)" >&2
  status=1
fi
exit "$status"
