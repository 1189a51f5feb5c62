#pragma once

#include <QString>

// The Python program the Zizive engine hands its interpreter on standard input. It loads the pinned model
// with torch and transformers, transcribes the WAV file named by its first argument in the language of its
// second, and prints one JSON line: {"text", "elapsed_seconds", "device", "dtype"}.
QString ziziveRunnerScript();
