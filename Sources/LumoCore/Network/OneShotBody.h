#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read once and never rewound. Qt's HTTP layer quietly sends a request again when
// the connection breaks before the reply, which it can only do by rewinding the body; with this body it
// reports the broken connection instead, so an upload or a prompt never reaches the provider twice.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    // Reads all that is left at once, sharing the bytes instead of copying them.
    QByteArray readShared();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_data;
    qsizetype m_position = 0;
};
