#!/usr/bin/env bash
# Builds the Debian package of Lumo as users get it (optimised, without the test hooks) in build-release and
# prints its path. With --check it then validates the package, its desktop entry and its AppStream file, and
# installs it on this machine to run the installed program: for CI, whose machine is disposable.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
source scripts/lib/build.sh
build="$PWD/build-release"
LUMO_BUILD_TYPE=Release LUMO_CMAKE_ARGS="-DLUMO_TEST_HOOKS=OFF" lumo_build "$PWD" "$build" lumo lumo-changelog
rm -f "$build"/lumo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lumo_*.deb)
echo "$deb"
[ "${1:-}" = --check ] || exit 0

lintian --fail-on error "$deb"
desktop-file-validate App/Resources/dk.tesk.lumo.desktop
appstreamcli validate --no-net packaging/dk.tesk.lumo.metainfo.xml
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q "$deb" >/dev/null
# Every library the installed program and its two modules need comes with the package's dependencies.
mapfile -t modules < <(dpkg -L lumo | grep -E '/lumo-(start|application)\.so$')
if [ "${#modules[@]}" -ne 2 ]; then
  echo "package.sh: the package lacks a module of lumo's (it has: ${modules[*]})" >&2
  exit 1
fi
if ldd /usr/bin/lumo "${modules[@]}" | grep 'not found'; then
  echo "package.sh: the installed lumo misses the libraries above" >&2
  exit 1
fi
# The installed program answers from its own path, without a display or a session bus.
version=$(sed -n 's/^project(Lumo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$(env -i PATH=/usr/bin:/bin HOME=/tmp /usr/bin/lumo --version)" != "lumo $version" ]; then
  echo "package.sh: the installed lumo does not answer --version with 'lumo $version'" >&2
  exit 1
fi
# A start loads the start module, which hands over to the application module at once without a display or a
# bus; that one says what the session lacks.
start=$(env -i PATH=/usr/bin:/bin HOME=/tmp /usr/bin/lumo 2>&1 || true)
if ! grep -q 'needs an X11 or Wayland session' <<<"$start"; then
  echo "package.sh: the installed lumo does not start its application" >&2
  exit 1
fi
echo "package.sh: $(basename "$deb") builds, validates, installs and runs"
