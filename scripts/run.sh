#!/usr/bin/env bash
# Builds Lumo (the application alone, optimised, in build-release) and starts it. Arguments go to lumo.
# The first build takes several minutes; later ones only rebuild what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
source scripts/lib/build.sh
echo "run.sh: building Lumo in build-release (the first build takes several minutes)"
# A build for users: the test hooks (loopback provider roots) stay off.
LUMO_BUILD_TYPE=Release LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=OFF" lumo_build "$PWD" "$PWD/build-release" lumo
exec build-release/App/lumo "$@"
