#pragma once

#include "Intelligence/DictationMode.h"
#include "Intelligence/LLMProvider.h"

#include <QCoreApplication>
#include <QString>

// The localised texts by which the interface shows modes and providers. A built-in mode (recognised by its
// fixed id) is shown by its fixed title, whatever name is stored; any other mode by its own name. Computed on
// every call from the value and the current translators; nothing is cached.
class DisplayTexts {
    Q_DECLARE_TR_FUNCTIONS(DisplayTexts)
public:
    static QString displayTitle(const DictationMode& mode);
    static QString displaySubtitle(const DictationMode& mode);
    static QString displayTitle(const LLMProvider& provider);
    // Where a failed dictation's recording was kept, under its error: "Recording kept: ~/…/dictation-….wav"
    // (the home folder as "~").
    static QString keptRecording(const QString& path);
};
