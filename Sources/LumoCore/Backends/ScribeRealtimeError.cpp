#include "Backends/ScribeRealtimeError.h"

ScribeRealtimeError::ScribeRealtimeError(Kind kind, QString type, QString detail)
    : m_kind(kind)
    , m_type(std::move(type))
    , m_detail(std::move(detail))
{
}

ScribeRealtimeError ScribeRealtimeError::serverError(QString type, QString detail)
{
    return ScribeRealtimeError(Kind::serverError, std::move(type), std::move(detail));
}

QString ScribeRealtimeError::description() const
{
    return QStringLiteral("Scribe Realtime [") + m_type + QStringLiteral("]: ") + m_detail;
}
