#include "Network/CurlFunctions.h"

#include "Platform/SharedLibrary.h"

const CurlFunctions& curlFunctions()
{
    static const CurlFunctions functions = [] {
        static SharedLibrary library("libcurl.so.4", "HTTP requests");
        CurlFunctions found;
        found.loaded = library.resolve(found.globalInit, "curl_global_init") &&
                       library.resolve(found.easyInit, "curl_easy_init") &&
                       library.resolve(found.easyCleanup, "curl_easy_cleanup") &&
                       library.resolve(found.easyReset, "curl_easy_reset") &&
                       library.resolve(found.easySetopt, "curl_easy_setopt") &&
                       library.resolve(found.easyGetinfo, "curl_easy_getinfo") &&
                       library.resolve(found.easyStrerror, "curl_easy_strerror") &&
                       library.resolve(found.multiInit, "curl_multi_init") &&
                       library.resolve(found.multiCleanup, "curl_multi_cleanup") &&
                       library.resolve(found.multiSetopt, "curl_multi_setopt") &&
                       library.resolve(found.multiAddHandle, "curl_multi_add_handle") &&
                       library.resolve(found.multiRemoveHandle, "curl_multi_remove_handle") &&
                       library.resolve(found.multiSocketAction, "curl_multi_socket_action") &&
                       library.resolve(found.multiInfoRead, "curl_multi_info_read") &&
                       library.resolve(found.multiAssign, "curl_multi_assign") &&
                       library.resolve(found.shareInit, "curl_share_init") &&
                       library.resolve(found.shareSetopt, "curl_share_setopt") &&
                       library.resolve(found.shareCleanup, "curl_share_cleanup") &&
                       library.resolve(found.slistAppend, "curl_slist_append") &&
                       library.resolve(found.slistFreeAll, "curl_slist_free_all") &&
                       found.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return found;
    }();
    return functions;
}
