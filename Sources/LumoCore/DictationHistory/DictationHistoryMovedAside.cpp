#include "DictationHistory/DictationHistoryMovedAside.h"

#include <QCoreApplication>

QString DictationHistoryMovedAside::description() const
{
    //: %1 is the path of the old history file, %2 why it could not be read.
    return QCoreApplication::translate(
               "DictationHistoryStore",
               "The dictation history could not be read and was kept as \"%1\"; a new, "
               "empty history was started. (%2)")
        .arg(keptAs, reason);
}
