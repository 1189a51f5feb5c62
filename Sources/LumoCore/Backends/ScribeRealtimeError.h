#pragma once

#include "Foundation/LumoError.h"

// A failure reported by the realtime transcription server.
class ScribeRealtimeError : public LumoError {
public:
    enum class Kind { serverError };

    static ScribeRealtimeError serverError(QString type, QString detail);

    Kind kind() const { return m_kind; }
    const QString& type() const { return m_type; }
    const QString& detail() const { return m_detail; }
    QString description() const override;

private:
    ScribeRealtimeError(Kind kind, QString type, QString detail);
    Kind m_kind;
    QString m_type;
    QString m_detail;
};
