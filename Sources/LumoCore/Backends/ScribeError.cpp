#include "Backends/ScribeError.h"

ScribeError::ScribeError(Kind kind, int status, QString body)
    : m_kind(kind)
    , m_status(status)
    , m_body(std::move(body))
{
}

ScribeError ScribeError::httpError(int status, QString body)
{
    return ScribeError(Kind::httpError, status, std::move(body));
}

QString ScribeError::description() const
{
    switch (m_kind) {
    case Kind::httpError:
        return QStringLiteral("Scribe HTTP %1: ").arg(m_status) + m_body;
    }
    return {};
}
