#include "Platform/PulseFunctions.h"

#include "Platform/SharedLibrary.h"

const PulseFunctions& pulseFunctions()
{
    static const PulseFunctions functions = [] {
        static SharedLibrary library("libpulse.so.0", "the sound server");
        PulseFunctions found;
        found.loaded =
            library.resolve(found.contextConnect, "pa_context_connect") &&
            library.resolve(found.contextDisconnect, "pa_context_disconnect") &&
            library.resolve(found.contextErrno, "pa_context_errno") &&
            library.resolve(found.contextGetServerInfo, "pa_context_get_server_info") &&
            library.resolve(found.contextGetSourceInfoByName, "pa_context_get_source_info_by_name") &&
            library.resolve(found.contextGetState, "pa_context_get_state") &&
            library.resolve(found.contextNew, "pa_context_new") &&
            library.resolve(found.contextRttimeNew, "pa_context_rttime_new") &&
            library.resolve(found.contextSetStateCallback, "pa_context_set_state_callback") &&
            library.resolve(found.contextUnref, "pa_context_unref") &&
            library.resolve(found.mainloopFree, "pa_mainloop_free") &&
            library.resolve(found.mainloopGetApi, "pa_mainloop_get_api") &&
            library.resolve(found.mainloopIterate, "pa_mainloop_iterate") &&
            library.resolve(found.mainloopNew, "pa_mainloop_new") &&
            library.resolve(found.operationUnref, "pa_operation_unref") &&
            library.resolve(found.rtclockNow, "pa_rtclock_now") &&
            library.resolve(found.streamConnectRecord, "pa_stream_connect_record") &&
            library.resolve(found.streamDisconnect, "pa_stream_disconnect") &&
            library.resolve(found.streamDrop, "pa_stream_drop") &&
            library.resolve(found.streamGetDeviceName, "pa_stream_get_device_name") &&
            library.resolve(found.streamGetState, "pa_stream_get_state") &&
            library.resolve(found.streamIsSuspended, "pa_stream_is_suspended") &&
            library.resolve(found.streamNew, "pa_stream_new") &&
            library.resolve(found.streamPeek, "pa_stream_peek") &&
            library.resolve(found.streamSetMovedCallback, "pa_stream_set_moved_callback") &&
            library.resolve(found.streamSetReadCallback, "pa_stream_set_read_callback") &&
            library.resolve(found.streamSetStateCallback, "pa_stream_set_state_callback") &&
            library.resolve(found.streamSetSuspendedCallback, "pa_stream_set_suspended_callback") &&
            library.resolve(found.streamUnref, "pa_stream_unref") &&
            library.resolve(found.strError, "pa_strerror") &&
            library.resolve(found.threadedMainloopFree, "pa_threaded_mainloop_free") &&
            library.resolve(found.threadedMainloopGetApi, "pa_threaded_mainloop_get_api") &&
            library.resolve(found.threadedMainloopLock, "pa_threaded_mainloop_lock") &&
            library.resolve(found.threadedMainloopNew, "pa_threaded_mainloop_new") &&
            library.resolve(found.threadedMainloopSetName, "pa_threaded_mainloop_set_name") &&
            library.resolve(found.threadedMainloopSignal, "pa_threaded_mainloop_signal") &&
            library.resolve(found.threadedMainloopStart, "pa_threaded_mainloop_start") &&
            library.resolve(found.threadedMainloopStop, "pa_threaded_mainloop_stop") &&
            library.resolve(found.threadedMainloopUnlock, "pa_threaded_mainloop_unlock") &&
            library.resolve(found.threadedMainloopWait, "pa_threaded_mainloop_wait") &&
            library.resolve(found.usecToBytes, "pa_usec_to_bytes");
        return found;
    }();
    return functions;
}
