#pragma once

#include <QString>

// The history file did not hold a history: it was moved aside (never overwritten) and the operation that met
// it went on with an empty history. Not a failure; the store hands this to its owner, which tells the user
// where the old contents went.
struct DictationHistoryMovedAside {
    QString keptAs; // where the old contents are now
    QString reason; // why they could not be read

    QString description() const;
};
