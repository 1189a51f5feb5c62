# Finds the whisper.cpp build that scripts/bootstrap.sh keeps in its cache folder.
set(LUMO_WHISPER_VERSION 1.9.1)
if(DEFINED ENV{LUMO_DEPS_DIR})
    set(_lumo_deps "$ENV{LUMO_DEPS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_lumo_deps "$ENV{XDG_CACHE_HOME}/lumo-deps")
else()
    set(_lumo_deps "$ENV{HOME}/.cache/lumo-deps")
endif()
set(LUMO_WHISPER_PREFIX "${_lumo_deps}/whisper-${LUMO_WHISPER_VERSION}" CACHE PATH "whisper.cpp install prefix")
list(PREPEND CMAKE_PREFIX_PATH "${LUMO_WHISPER_PREFIX}")
find_package(whisper CONFIG REQUIRED)

pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
# Every HTTP request: libcurl built against OpenSSL (Debian: libcurl4-openssl-dev), opened on the first request.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
# The bus client library alone: the key binding's command (App/main.cpp) speaks D-Bus without Qt.
pkg_check_modules(DBUS1 REQUIRED IMPORTED_TARGET dbus-1)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-xinput xcb-xtest xcb-ewmh)
# gobject too: the accessibility library's objects are released through it, and its .pc file names it only
# privately.
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_SCANNER)
    message(FATAL_ERROR "wayland-scanner not found (Debian: libwayland-bin)")
endif()
find_package(benchmark REQUIRED)
