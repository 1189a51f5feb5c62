#include "SoxrFunctions.h"

#include "Platform/SharedLibrary.h"

const SoxrFunctions& soxrFunctions()
{
    static const SoxrFunctions functions = [] {
        static SharedLibrary library("libsoxr.so.0", "audio conversion");
        SoxrFunctions found;
        found.loaded = library.resolve(found.ioSpec, "soxr_io_spec") &&
                       library.resolve(found.qualitySpec, "soxr_quality_spec") &&
                       library.resolve(found.create, "soxr_create") &&
                       library.resolve(found.process, "soxr_process") &&
                       library.resolve(found.destroy, "soxr_delete");
        return found;
    }();
    return functions;
}
