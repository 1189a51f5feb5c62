# What a Debian package of Lumo holds besides the program (installed by App/): the AppStream description, the
# licences of Lumo and of what is built into it, and the changelog; `cpack -G DEB` in a build folder makes the
# package. scripts/package.sh builds one for users (no test hooks) and checks it.
include(GNUInstallDirs)
# Installing takes what was built; it does not build the tests and benchmarks first, which a package of the
# program alone would have to wait for.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/dk.tesk.lumo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumo)

# Debian wants the changelog compressed, with no time stamp in the gzip header.
find_program(LUMO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${LUMO_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
                           > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(lumo-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumo)

# The manual page is made from what the built program says for --help and --version, so the two never
# disagree.
find_program(LUMO_HELP2MAN help2man REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/lumo.1.gz
                   COMMAND ${LUMO_HELP2MAN} --no-info --section=1 "--name=push-to-talk dictation for the desktop"
                           --output=${PROJECT_BINARY_DIR}/packaging/lumo.1 $<TARGET_FILE:lumo>
                   COMMAND ${LUMO_GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/lumo.1
                   DEPENDS lumo VERBATIM)
add_custom_target(lumo-manpage ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/lumo.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lumo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Lumo developers <lumo@tesk.dk>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps. These are loaded at run time instead, so they are
# named here: Qt's Wayland platform, which Lumo selects in a Wayland session (without it Qt aborts there), the
# event sounds' PulseAudio backend, and the libraries opened on first use (SharedLibrary) with the versions
# dpkg-shlibdeps would ask for; libcurl with the version whose options the HTTP client sets, and the
# certificate store it checks TLS against. The keyring and a sound server are what a desktop normally has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-wayland, libcanberra-pulse, libcanberra0 (>= 0.30), libpulse0 (>= 5.0), libsndfile1 (>= 1.0.20), \
libsecret-1-0 (>= 0.19.1), libatspi2.0-0 (>= 2.9.90), libsoxr0 (>= 0.1.3), libcurl4 (>= 7.85), \
ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, pulseaudio | pipewire-pulse, xdg-desktop-portal")
# CPack indents the lines after the summary itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "push-to-talk dictation for the desktop
Hold the dictation key, speak and let go: Lumo records the microphone, turns
the speech into text with the engine you chose (cloud uploads, realtime
engines or a Whisper model that runs on this computer), optionally passes it
through a dictation mode that cleans up, rewrites or answers it with a
language model, and pastes the result at the cursor.")
include(CPack)
