#pragma once

#include <soxr.h>

// libsoxr's functions, looked up on the first conversion rather than linked, so that the library is not
// loaded before every start. Audio files and the realtime engine's stream share the one table.
struct SoxrFunctions {
    bool loaded = false;
    decltype(&soxr_io_spec) ioSpec = nullptr;
    decltype(&soxr_quality_spec) qualitySpec = nullptr;
    decltype(&soxr_create) create = nullptr;
    decltype(&soxr_process) process = nullptr;
    decltype(&soxr_delete) destroy = nullptr;
};

// The table, loaded on the first call; `loaded` is false when the library or a function is missing.
const SoxrFunctions& soxrFunctions();
