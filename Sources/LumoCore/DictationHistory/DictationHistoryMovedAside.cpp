#include "DictationHistory/DictationHistoryMovedAside.h"

#include <QCoreApplication>

QString DictationHistoryMovedAside::description() const
{
    if (droppedRecords > 0) {
        //: %n is how many dictations were left out, %1 the path of the kept file, %2 why they could not be
        //: read.
        return QCoreApplication::translate("DictationHistoryStore",
                                           "%n dictation(s) in the history could not be read and were left "
                                           "out; the history as it was is kept as \"%1\". (%2)",
                                           nullptr, int(droppedRecords))
            .arg(keptAs, reason);
    }
    //: %1 is the path of the old history file, %2 why it could not be read.
    return QCoreApplication::translate(
               "DictationHistoryStore",
               "The dictation history could not be read and was kept as \"%1\"; a new, "
               "empty history was started. (%2)")
        .arg(keptAs, reason);
}
