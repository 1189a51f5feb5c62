#include "Core/AppStateTimeout.h"

QString AppStateTimeoutError::description() const
{
    return QStringLiteral("Operation timed out after ") + QString::asprintf("%.0f", m_seconds) +
           QStringLiteral(" seconds");
}
