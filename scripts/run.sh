#!/usr/bin/env bash
# Builds Lumo (the application alone, optimised, in build-release) and starts it. Arguments go to lumo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
source scripts/lib/build.sh
# A build for users: the test hooks (loopback provider roots) stay off.
LUMO_BUILD_TYPE=Release LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=OFF" lumo_build "$PWD" "$PWD/build-release" lumo >/dev/null
exec build-release/App/lumo "$@"
