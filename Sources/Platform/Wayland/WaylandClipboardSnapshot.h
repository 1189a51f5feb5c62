#pragma once

#include "Platform/Wayland/WaylandDataControl.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;

// What the clipboard of a Wayland session holds at one moment, every format, read from its owner without
// ever waiting for it: each format is asked for at once and read through the event loop as the owner
// writes it. What has arrived in full is what the snapshot holds; an owner that is slow or never answers
// only keeps its formats out for as long as it does not write them, and holds up nobody. What this process
// itself put on the clipboard is taken from memory. Main thread only.
class WaylandClipboardSnapshot : public QObject {
    Q_OBJECT
public:
    // Starts reading what `clipboard` holds as the compositor last told.
    explicit WaylandClipboardSnapshot(WaylandDataControl& clipboard, QObject* parent = nullptr);
    // Formats still being read are given up.
    ~WaylandClipboardSnapshot() override;
    WaylandClipboardSnapshot(const WaylandClipboardSnapshot&) = delete;
    WaylandClipboardSnapshot& operator=(const WaylandClipboardSnapshot&) = delete;

    // The formats read in full so far, in the owner's order; empty formats are left out, as no program
    // pastes them.
    WaylandDataControl::Formats formats() const;
    // Whether every format has been read to its end, or has failed.
    bool isComplete() const;

Q_SIGNALS:
    // The last format still being read has been read, or has failed.
    void completed();

private:
    struct Reading {
        QString mimeType;
        int fd = -1;
        QByteArray data;
        std::unique_ptr<QSocketNotifier> notifier;
        bool ended = false;
    };

    void readSome(Reading& reading);
    static void end(Reading& reading);

    std::vector<std::unique_ptr<Reading>> m_readings;
};
