#pragma once

#include "Network/HttpResponseReader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

class LowDelayNetworkManager;
class QAbstractSocket;

// One HTTP/1.1 request with a body and its response, over a connection of LowDelayNetworkManager's with
// TCP_NODELAY set: the request line and headers are written at once, in one buffer with the body when the
// body is small, else followed at once by the body, which is never copied. It behaves as Qt's own replies do
// towards a caller: status and headers as attributes and raw headers (metaDataChanged), the body as it
// arrives (readyRead, downloadProgress), upload progress, the error codes Qt gives HTTP statuses, abort(),
// and finished() once.
//
// The body is sent once: a connection that breaks before the response ends the reply with
// RemoteHostClosedError, never with a second copy. A connection whose response ended cleanly goes back to
// the manager for the next request.
class LowDelayHttpReply : public QNetworkReply {
    Q_OBJECT
public:
    LowDelayHttpReply(LowDelayNetworkManager& manager, QNetworkAccessManager::Operation operation,
                      const QNetworkRequest& request, QIODevice* body, QObject* parent = nullptr);
    ~LowDelayHttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

    // The request line and headers of a request with a body of `bodySize` bytes.
    static QByteArray head(const QByteArray& verb, const QNetworkRequest& request, qint64 bodySize);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void start();
    void connectSocket();
    void send();
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onSocketError();
    void onEndOfConnection();
    void announceHead();
    void fail(NetworkError error, const QString& text);
    void finish();
    void releaseSocket(bool reusable);

    QPointer<LowDelayNetworkManager> m_manager;
    QString m_origin;
    // What goes on the wire: the head, with the body behind it when that is small, else the body apart.
    QByteArray m_head;
    QByteArray m_body;
    qint64 m_bodySize = 0;
    qint64 m_headSize = 0;
    qint64 m_written = 0;
    QAbstractSocket* m_socket = nullptr;
    bool m_sent = false;
    HttpResponseReader m_reader;
    QByteArray m_buffer;
    qint64 m_received = 0;
};
