# Configures and builds Lumo with Ninja; shared by run.sh, test.sh and bench.sh.
#   lumo_build SOURCE-DIR BUILD-DIR [TARGET...]
# LUMO_BUILD_TYPE picks the build type (default RelWithDebInfo), LUMO_CMAKE_ARGS adds configure options,
# LUMO_JOBS caps the parallel compile jobs (default: one per core). Without targets everything is built.
# With nothing changed it costs well under a second, so run.sh can call it before every start.
lumo_build() {
  local source=$1 build=$2
  shift 2
  local configuration="${LUMO_BUILD_TYPE:-RelWithDebInfo} ${LUMO_CMAKE_ARGS:-}"
  # Configuring is needed only for a new build folder or other options: after that the build re-runs CMake
  # by itself whenever a CMake file or the file list of a source folder changes.
  if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.lumo-configuration" 2>/dev/null)" != "$configuration" ]; then
    # shellcheck disable=SC2086 # LUMO_CMAKE_ARGS holds several words on purpose
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${LUMO_BUILD_TYPE:-RelWithDebInfo}" \
      ${LUMO_CMAKE_ARGS:-} >/dev/null
    printf '%s' "$configuration" >"$build/.lumo-configuration"
  fi
  # moc's incremental step does not notice a header added to an existing target; dropping its stamps makes it
  # rescan (it still only regenerates what changed). That is needed only when a header changed since the
  # last build that finished.
  local stamp="$build/.lumo-headers-built"
  if [ ! -f "$stamp" ] || [ -n "$(find "$source/App" "$source/Sources" "$source/tests" "$source/bench" \
    "$source/tools" -name '*.h' -newer "$stamp" -print -quit)" ]; then
    find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  fi
  touch "$stamp.next"
  if [ $# -gt 0 ]; then
    cmake --build "$build" -j"${LUMO_JOBS:-$(nproc)}" --target "$@"
  else
    cmake --build "$build" -j"${LUMO_JOBS:-$(nproc)}"
  fi
  mv "$stamp.next" "$stamp"
}
