# Most of a file's compile time goes on parsing the Qt and QCoro headers it shares with its neighbours, so the
# libraries compile their files in batches, each batch one translation unit. A file that includes a C platform
# library's headers (X11, xcb, Wayland, libpulse, libsecret, AT-SPI, libcanberra, libsndfile, libcurl, libfuse),
# directly or through the table of a library opened on first use (a header named after the library and
# "Functions"), compiles alone: their macros and short global names (None, Bool, Display) would leak into the
# files after it. So do C files (the generated protocol code defines file-local tables under the same names).
# A batch's files are no longer the main file of their translation unit, so GCC would warn about every type
# there that holds a file-local one (coroutine frames do); within one file that is what was meant.
function(lumo_batch_compile target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_folder ${target} SOURCE_DIR)
    foreach(_source IN LISTS _sources)
        cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_folder} OUTPUT_VARIABLE _path)
        if(_path MATCHES "\\.c$")
            set_source_files_properties(${_source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        elseif(_path MATCHES "\\.cpp$" AND EXISTS ${_path})
            file(STRINGS ${_path} _c_headers
                 REGEX "^#include (<(X11/|xcb/|wayland-|pulse/|libsecret/|atspi/|canberra|sndfile|glib|curl/|fuse)|\"([A-Za-z]+/)?[A-Za-z]+Functions\\.h\")")
            if(_c_headers)
                set_source_files_properties(${_source} TARGET_DIRECTORY ${target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()
