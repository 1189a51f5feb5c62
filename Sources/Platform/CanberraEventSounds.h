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
    // Drops sounds not yet started and waits a moment for the one being started; a sound server that does
    // not answer is left to the worker, which owns what it uses, so quitting is never held up.
    ~CanberraEventSounds() override;

    void play(EventSound sound, double volume) override;

private:
    struct Player;
    std::shared_ptr<Player> m_player;
    std::unique_ptr<QThreadPool> m_worker;
};
