# Configures and builds Lumo with Ninja; shared by run.sh, test.sh and bench.sh. LUMO_JOBS caps the
# parallel compile jobs (default: one per core).
lumo_build() { # source-dir build-dir [cmake-option...]
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE="${LUMO_BUILD_TYPE:-RelWithDebInfo}" "${@:3}" >/dev/null
  # moc's incremental step does not notice a header added to an existing target; dropping its stamp makes it
  # rescan (it still only regenerates what changed).
  find "$2" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$2" -j"${LUMO_JOBS:-$(nproc)}"
}
