#pragma once

#include "Flow/RecoverableAudioCapture.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The recordings kept as Lumo quit: the session ended while the dictation key was held, or before the engine
// answered. Lumo is gone before anyone could read of them, so each is noted as it is kept, one path a line in
// "kept-at-quit" beside the recording, and the next start tells the user of them where a failed dictation's
// recording is told of (the last error, naming the file) and forgets the note.
class RecordingsKeptAtQuit {
    Q_DECLARE_TR_FUNCTIONS(RecordingsKeptAtQuit)
public:
    // Adds `recording` to the note in its folder. Blocks on the file: off the main thread. Throws FileError.
    static void note(const QString& recording);
    // The recordings noted in `folder` that are still there, oldest first; the note is gone afterwards.
    // Throws FileError.
    static QStringList take(const QString& folder = RecoverableAudioCapture::defaultFolder());
    // What the next start tells of `count` such recordings (at least one).
    static QString message(qsizetype count);
};
