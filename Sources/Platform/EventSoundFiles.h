#pragma once

#include "Platform/EventSounds.h"

#include <QString>

// The event sounds are this program's own: short tones synthesised here and kept as small WAV files in a
// cache folder, written on first use and again whenever their synthesis changes (the version in the name).
namespace EventSoundFiles {

// $XDG_CACHE_HOME/lumo/sounds (default ~/.cache/lumo/sounds).
QString defaultFolder();

// The path of the sound's file in `folder`, writing it first when it is not there. Throws FileError.
QString ensure(EventSound sound, const QString& folder);

} // namespace EventSoundFiles
