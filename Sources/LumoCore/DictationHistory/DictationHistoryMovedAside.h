#pragma once

#include "Foundation/LumoError.h"

// The history file did not hold a history. It was moved aside (never overwritten) and the history starts
// empty; the caller shows this so the user knows where the old contents went.
class DictationHistoryError : public LumoError {
public:
    enum class Kind { unreadableHistory };
    DictationHistoryError(QString keptAs, QString reason);

    Kind kind() const { return Kind::unreadableHistory; }
    const QString& keptAs() const { return m_keptAs; }
    const QString& reason() const { return m_reason; }
    QString description() const override;

private:
    QString m_keptAs;
    QString m_reason;
};
