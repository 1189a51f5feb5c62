# Configures and builds Lumo with Ninja; shared by run.sh, test.sh and bench.sh.
#   lumo_build SOURCE-DIR BUILD-DIR [TARGET...]
# LUMO_BUILD_TYPE picks the build type (default RelWithDebInfo), LUMO_CMAKE_ARGS adds configure options,
# LUMO_JOBS caps the parallel compile jobs (default: one per core). Without targets everything is built.
lumo_build() {
  local source=$1 build=$2
  shift 2
  # shellcheck disable=SC2086 # LUMO_CMAKE_ARGS holds several words on purpose
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${LUMO_BUILD_TYPE:-RelWithDebInfo}" \
    ${LUMO_CMAKE_ARGS:-} >/dev/null
  # moc's incremental step does not notice a header added to an existing target; dropping its stamp makes it
  # rescan (it still only regenerates what changed).
  find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  if [ $# -gt 0 ]; then
    cmake --build "$build" -j"${LUMO_JOBS:-$(nproc)}" --target "$@"
  else
    cmake --build "$build" -j"${LUMO_JOBS:-$(nproc)}"
  fi
}
