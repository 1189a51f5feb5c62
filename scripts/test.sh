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
  LUMO_BUILD_TYPE="${LUMO_BUILD_TYPE:-Debug}" LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=ON -DLUMO_SHARED_LIBRARIES=ON" \
    lumo_build "$root" "$build" lumo-tests
else
  build="$root/build"
  LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=ON -DLUMO_SANITIZE=OFF -DLUMO_SHARED_LIBRARIES=ON" lumo_build "$root" "$build"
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

# The application's shape, which the compiler does not hold in place; a file that breaks it fails the run.
layout() {
  echo "test.sh: $1" >&2
  status=1
}
cd "$root"
# The settings model stays below the core, and the settings window above it.
if grep -rn '#include "\(Core\|SettingsWindow\)/' App/Settings; then
  layout "the settings model (App/Settings) includes the core or the settings window above it"
fi
# The desktop is named in one function per desktop (App/Desktop) and in its layer in Sources/Platform.
if grep -rln 'Platform/X11/' App tools | grep -v '^App/Desktop/'; then
  layout "the files above reach X11's classes outside App/Desktop"
fi
# The windows see the application interface, never the root or the classes behind it.
windows='App/Dashboard App/Diagnostics App/HUD App/Menu App/Onboarding App/SettingsWindow App/Theme App/Updates App/Windows'
# shellcheck disable=SC2086 # the folders are separate words on purpose
if grep -rnE '#include "(AppCore|Core/(AppServices|ConfigurationReloader|EngineConfigurator|HistoryOperations|HotkeyInstaller|ModeReadiness|SettingsOperations))\.h"' $windows; then
  layout "the windows above include the application's root or a class private to it (use Core/Application.h)"
fi
# A switch over the engine choice names every choice, so that a new one is a compiler warning wherever it
# needs a decision; the engine table (LumoSpeechBackendChoice.cpp) answers everything else.
if git ls-files -z 'App/*.cpp' 'App/*.h' | xargs -0 awk '
    FNR == 1 { depth = 0; inside = 0 }
    !inside && /switch *\(/ { inside = 1; depth = 0; opened = 0; start = FNR; body = "" }
    inside {
      body = body $0 "\n"
      opens = gsub(/\{/, "{"); closes = gsub(/\}/, "}")
      depth += opens - closes
      if (opens > 0) opened = 1
      if (opened && depth <= 0) {
        if (body ~ /(LumoSpeechBackendChoice|[^A-Za-z_]Engine)::/ && body ~ /default *:/) {
          print FILENAME ":" start ": default: in a switch over the engine choice"; found = 1
        }
        inside = 0
      }
    }
    END { exit !found }'; then
  layout "name every engine choice in the switches above instead of default:"
fi
# The App folders include one another one way only: where two folders include each other, neither can be
# understood, built or moved without the other.
if ! git ls-files 'App/*/*.cpp' 'App/*/*.h' | while read -r file; do
    from=${file#App/}
    from=${from%%/*}
    sed -n 's|^#include "\([A-Za-z]*\)/.*|\1|p' "$file" | sort -u | while read -r to; do
      if [ -d "App/$to" ] && [ "$to" != "$from" ]; then echo "$from $to"; fi
    done
  done | sort -u | tsort >/dev/null; then
  layout "the App folders above include one another in a loop"
fi
# What tells the engines apart is a fact of the engine table (App/Settings/LumoSpeechBackendChoice.*), and
# what tells the key providers apart one of the provider table (App/Settings/LumoCredentialProvider.*): a
# comparison against a named engine or provider anywhere else holds a fact its row lacks, so that a new row
# would be told apart wrongly there without a word from the compiler.
engines=$(sed -n '/^enum class LumoSpeechBackendChoice {/,/^};/p' App/Settings/LumoSpeechBackendChoice.h |
  sed -n 's/^ *\([A-Za-z0-9_]*\),$/\1/p' | paste -sd'|')
if git ls-files -z 'App/*.cpp' 'App/*.h' |
    grep -zv '^App/Settings/\(LumoSpeechBackendChoice\|LumoCredentialProvider\)\.' |
    xargs -0 perl -0777 -ne '
      my $name = "(?:[\\w:]*::(?:'"$engines"')|LumoCredentialProvider::\\w+)\\b";
      while (/$name\s*[!=]=|[!=]=\s*$name/g) {
        my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
        print "$ARGV:$line: $&\n"; $found = 1;
      }
      END { exit !$found }'; then
  layout "read the engine or provider table's row instead of comparing against a named engine or provider"
fi
# Every build the scripts start takes LUMO_JOBS: builds that share a machine are held to their share of it.
if grep -n 'cmake --build' scripts/*.sh scripts/lib/*.sh | grep -v 'LUMO_JOBS'; then
  layout "the builds above take every core whatever LUMO_JOBS says"
fi
exit "$status"
