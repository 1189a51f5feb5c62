#pragma once

// The short sounds that mark the steps of a dictation.
enum class EventSound {
    recordingStarted, // a short high tick
    failed,           // a low dull knock
    completed,        // a soft pop
};

// Plays event sounds through the desktop's sound server.
class EventSounds {
public:
    virtual ~EventSounds() = default;

    // Starts the sound at `volume` (0 to 1, a factor on its amplitude) and returns at once. A sound that
    // cannot be played (no sound server, no file) is skipped without a word: a sound never holds up or
    // fails a dictation.
    virtual void play(EventSound sound, double volume) = 0;
};
