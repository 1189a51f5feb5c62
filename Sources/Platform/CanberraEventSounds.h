#pragma once

#include "Platform/EventSounds.h"

#include <QString>
#include <QThreadPool>

#include <memory>

// Event sounds through libcanberra, the desktop's event-sound library, which plays them on the sound
// server (PulseAudio or PipeWire). Everything that can wait on the server, writing the sound files
// included, runs on one worker thread of its own: play() only queues, so a sound server that is missing or
// slow never delays the caller.
class CanberraEventSounds final : public EventSounds {
public:
    explicit CanberraEventSounds(QString soundFolder = QString());
    // Drops sounds not yet started and waits for the one being started.
    ~CanberraEventSounds() override;

    void play(EventSound sound, double volume) override;

private:
    struct Player;
    std::unique_ptr<Player> m_player;
    QThreadPool m_worker;
};
