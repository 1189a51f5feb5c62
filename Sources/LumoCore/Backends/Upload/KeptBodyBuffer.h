#pragma once

#include <QByteArray>

#include <functional>

// The memory of the last upload body, kept for the next one. A recording's body is a megabyte or more, and
// fresh memory of that size is mapped in page by page as it is first written, one fault per page: on a
// loopback or nearby provider that costs more than the upload itself. A body whose request is over (nobody
// else holds it any more) is written over by the next one; a body still held is left alone and the next one
// gets memory of its own. Bodies above a limit (a couple of minutes of speech) are not kept, so a long
// dictation does not leave its memory behind. Main thread only, like the engines.
class KeptBodyBuffer {
public:
    // The largest body whose memory is kept.
    static constexpr qsizetype keptLimit = 4 * 1024 * 1024;

    static KeptBodyBuffer& shared();

    // `size` bytes written by `write` (which may throw: then nothing is returned), in the kept memory when it
    // is free and large enough.
    QByteArray fill(qsizetype size, const std::function<void(char* destination)>& write);

private:
    QByteArray m_kept;
};
