#include "Network/CurlHandlePool.h"

#include "Network/CurlFunctions.h"

namespace {
// As many handles as requests commonly run at once: an upload, a prompt, a key check.
constexpr qsizetype kKeptHandles = 4;
} // namespace

CurlHandlePool::~CurlHandlePool()
{
    clear();
}

CurlHandlePool::Taken CurlHandlePool::take(const Profile& profile)
{
    for (qsizetype i = m_kept.size() - 1; i >= 0; --i) {
        if (m_kept.at(i).profile == profile) {
            return {m_kept.takeAt(i).handle, true};
        }
    }
    if (m_kept.isEmpty()) {
        return {curlFunctions().easyInit(), false};
    }
    void* handle = m_kept.takeFirst().handle;
    const CurlFunctions& curl = curlFunctions();
    // A reset leaves the handle's list of cookie files behind unfreed, so the list goes first; that also
    // detaches the handle from the session's cookies in the share without touching them.
    curl.easySetopt(handle, CURLOPT_COOKIEFILE, nullptr);
    curl.easyReset(handle);
    return {handle, false};
}

void CurlHandlePool::giveBack(void* handle, const Profile& profile)
{
    if (m_kept.size() == kKeptHandles) {
        curlFunctions().easyCleanup(m_kept.takeFirst().handle);
    }
    m_kept.append({handle, profile});
}

void CurlHandlePool::clear()
{
    for (const Kept& kept : std::exchange(m_kept, {})) {
        curlFunctions().easyCleanup(kept.handle);
    }
}
