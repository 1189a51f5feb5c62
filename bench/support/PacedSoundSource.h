#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A microphone that delivers its samples as time passes, as a sound card does: the first samples of a
// recording are there one buffer's time after it starts, not at once. (The test's pipe source hands over
// whatever waits in its pipe, and the server's sine and null sources make up their first block on the spot:
// neither shows what the size of a buffer costs.) It is a null sink kept rendering every 10 ms by a paced
// client playing silence into it, whose monitor is remapped into an ordinary 16 kHz mono source; that source
// is the server's default while the object lives, and the server is left as it was found.
class PacedSoundSource {
public:
    PacedSoundSource();
    ~PacedSoundSource();
    PacedSoundSource(const PacedSoundSource&) = delete;
    PacedSoundSource& operator=(const PacedSoundSource&) = delete;

    // False when the server could not be set up; the reason went to stderr.
    bool isReady() const { return m_ready; }

private:
    bool setUp();

    QString m_previousDefault;
    QStringList m_modules;
    QProcess m_player;
    bool m_ready = false;
};
