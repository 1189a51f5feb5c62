#include "BareCurlPost.h"

#include <curl/curl.h>

#include <algorithm>

namespace {
size_t keep(char* data, size_t size, size_t count, void* answer)
{
    static_cast<QByteArray*>(answer)->append(data, qsizetype(size * count));
    return size * count;
}
} // namespace

BareCurlPost::BareCurlPost()
    : m_handle(curl_easy_init())
{
    curl_easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(m_handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(m_handle, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &m_answer);
}

BareCurlPost::~BareCurlPost()
{
    curl_easy_cleanup(m_handle);
}

bool BareCurlPost::post(const QUrl& url, const QByteArray& contentType, const QByteArray& authorization,
                        const QByteArray& body)
{
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: " + authorization).constData());
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
    headers = curl_slist_append(headers, "Expect:");
    m_answer.clear();
    curl_easy_setopt(m_handle, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(m_handle, CURLOPT_UPLOAD_BUFFERSIZE,
                     long(std::clamp<qsizetype>(body.size(), 64 * 1024, 512 * 1024)));
    curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, body.constData());
    const CURLcode result = curl_easy_perform(m_handle);
    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    return result == CURLE_OK && status == 200;
}
