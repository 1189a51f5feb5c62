#include "Platform/Wayland/WaylandClipboardSnapshot.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

WaylandClipboardSnapshot::WaylandClipboardSnapshot(WaylandDataControl& clipboard, QObject* parent)
    : QObject(parent)
{
    if (const std::optional<WaylandDataControl::Formats> own = clipboard.ownFormats()) {
        for (const auto& [type, data] : *own) {
            auto reading = std::make_unique<Reading>();
            reading->mimeType = type;
            reading->data = data;
            reading->ended = true;
            m_readings.push_back(std::move(reading));
        }
        return;
    }
    for (const QString& type : clipboard.offeredTypes()) {
        auto reading = std::make_unique<Reading>();
        reading->mimeType = type;
        reading->fd = clipboard.receive(type);
        if (reading->fd < 0) {
            reading->ended = true;
        } else {
            reading->notifier = std::make_unique<QSocketNotifier>(reading->fd, QSocketNotifier::Read);
            Reading* const read = reading.get();
            connect(reading->notifier.get(), &QSocketNotifier::activated, this,
                    [this, read] { readSome(*read); });
        }
        m_readings.push_back(std::move(reading));
    }
}

WaylandClipboardSnapshot::~WaylandClipboardSnapshot()
{
    for (const std::unique_ptr<Reading>& reading : m_readings) {
        end(*reading);
    }
}

WaylandDataControl::Formats WaylandClipboardSnapshot::formats() const
{
    WaylandDataControl::Formats formats;
    for (const std::unique_ptr<Reading>& reading : m_readings) {
        if (reading->ended && !reading->data.isEmpty()) {
            formats.append({reading->mimeType, reading->data});
        }
    }
    return formats;
}

bool WaylandClipboardSnapshot::isComplete() const
{
    return std::all_of(m_readings.cbegin(), m_readings.cend(),
                       [](const std::unique_ptr<Reading>& reading) { return reading->ended; });
}

void WaylandClipboardSnapshot::readSome(Reading& reading)
{
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(reading.fd, buffer, sizeof buffer);
        if (count > 0) {
            reading.data.append(buffer, count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // The owner's end of file, or a failed pipe: what it wrote is not the whole of it.
        if (count < 0) {
            reading.data.clear();
        }
        break;
    }
    end(reading);
    if (isComplete()) {
        Q_EMIT completed();
    }
}

void WaylandClipboardSnapshot::end(Reading& reading)
{
    reading.notifier.reset();
    if (reading.fd >= 0) {
        ::close(reading.fd);
        reading.fd = -1;
    }
    reading.ended = true;
}
