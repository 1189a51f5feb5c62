#pragma once

#include "Dictation/DictationSession.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <memory>

// Builds the dictation session (recorder, transcription pipeline, text insertion) around the engine that the
// engine configuration has just put in place. The dictation flow's pipeline is the one implementation; the
// core sees only this, so that it never depends on the flow that drives it.
class DictationSessionFactory {
public:
    virtual ~DictationSessionFactory() = default;

    virtual std::shared_ptr<DictationSession> makeDictationSession(SharedSpeechToTextBackend backend) = 0;
};
