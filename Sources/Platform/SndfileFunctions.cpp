#include "Platform/SndfileFunctions.h"

#include "Platform/SharedLibrary.h"

const SndfileFunctions& sndfileFunctions()
{
    static const SndfileFunctions functions = [] {
        static SharedLibrary library("libsndfile.so.1", "audio files");
        SndfileFunctions found;
        found.loaded = library.resolve(found.close, "sf_close") && library.resolve(found.error, "sf_error") &&
                       library.resolve(found.open, "sf_open") &&
                       library.resolve(found.openFd, "sf_open_fd") &&
                       library.resolve(found.readfFloat, "sf_readf_float") &&
                       library.resolve(found.strerror, "sf_strerror") &&
                       library.resolve(found.writefFloat, "sf_writef_float");
        return found;
    }();
    return functions;
}
