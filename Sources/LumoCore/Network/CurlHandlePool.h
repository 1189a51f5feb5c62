#pragma once

#include <QByteArray>
#include <QList>

// The libcurl easy handles of a session's finished requests, kept for its next ones: making a handle
// allocates and clears several kilobytes, freeing it lets them go again, and giving a fresh handle a
// request's options costs as much once more. A kept handle remembers the profile of its last request, the
// options that request chose besides those every request sets anew. A request with the same profile takes
// such a handle as it is; one with another profile takes a handle reset to libcurl's defaults, or a new one.
// So a request never meets an option chosen for another, and the session's cookies stay in its share. Main
// thread only.
class CurlHandlePool {
public:
    struct Profile {
        bool namesAgent = false; // the request names no User-Agent: libcurl sends the default one
        bool direct = false;     // the host is this machine: no proxy
        QByteArray method;
        bool withBody = false;
        QByteArray authority; // the certificate authority a test trusts instead of the system's

        bool operator==(const Profile&) const = default;
    };
    struct Taken {
        void* handle = nullptr;  // none when libcurl cannot make one
        bool configured = false; // it has the profile's options already
    };

    CurlHandlePool() = default;
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

    Taken take(const Profile& profile);
    // Takes back the handle of a request that is over, which had this profile.
    void giveBack(void* handle, const Profile& profile);
    // Frees every kept handle: before the share they point at goes.
    void clear();

private:
    struct Kept {
        void* handle = nullptr;
        Profile profile;
    };
    QList<Kept> m_kept;
};
