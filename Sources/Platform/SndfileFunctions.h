#pragma once

#include <sndfile.h>

// libsndfile's functions, looked up when an audio file is first read or written rather than linked: the
// library and its codecs would otherwise be loaded with the application, before the tray icon answers.
// Writing the event sounds and reading audio files share the one table.
struct SndfileFunctions {
    bool loaded = false;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_error) error = nullptr;
    decltype(&sf_open) open = nullptr;
    decltype(&sf_open_fd) openFd = nullptr;
    decltype(&sf_readf_float) readfFloat = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_writef_float) writefFloat = nullptr;
};

// The table, loaded on the first call; `loaded` is false when the library or a function is missing.
const SndfileFunctions& sndfileFunctions();
