#pragma once

#include <QByteArray>
#include <QUrl>

// The bare baseline on the HTTP library the engines build on: one libcurl easy handle, kept between requests
// with its connection, each POST sent with curl_easy_perform (which blocks) and its answer read into a
// buffer. What a request costs over it is what Lumo's client adds: the event loop, the coroutine and the
// response's parsing.
class BareCurlPost {
public:
    BareCurlPost();
    ~BareCurlPost();
    BareCurlPost(const BareCurlPost&) = delete;
    BareCurlPost& operator=(const BareCurlPost&) = delete;

    // POSTs `body` with the two headers; answers whether a 200 came back.
    bool post(const QUrl& url, const QByteArray& contentType, const QByteArray& authorization,
              const QByteArray& body);

private:
    void* m_handle = nullptr;
    QByteArray m_answer;
};
