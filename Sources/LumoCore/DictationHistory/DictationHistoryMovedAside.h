#pragma once

#include <QString>

// The history file held something that could not be read, and it was kept aside (never overwritten): either
// the whole file, when it did not hold a history at all (the operation that met it went on with an empty
// history), or a copy of it, when some of its records could not be read (they were left out, and the others
// kept). Not a failure; the store hands this to its owner, which tells the user where the old contents went.
struct DictationHistoryMovedAside {
    QString keptAs; // where the old contents are now
    QString reason; // why they could not be read
    // How many records were left out; 0 when the whole file could not be read.
    qsizetype droppedRecords = 0;

    QString description() const;
};
