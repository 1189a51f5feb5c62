#pragma once

#include "Dictation/DictationSession.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <memory>

// Builds the dictation session (recorder, transcription pipeline, text insertion) around the engine that the
// engine configuration has just put in place. Until one is connected (AppCore::connectDictation) the engine
// is configured without a session and the log says so.
class DictationSessionFactory {
public:
    virtual ~DictationSessionFactory() = default;

    virtual std::shared_ptr<DictationSession> makeDictationSession(SharedSpeechToTextBackend backend) = 0;
};
