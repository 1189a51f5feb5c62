#pragma once

#include "Foundation/LumoError.h"

// Failures of the Scribe batch engine. A reply that is not HTTP never gets here: the shared HTTP client
// throws TransportError for it.
class ScribeError : public LumoError {
public:
    enum class Kind { httpError };

    static ScribeError httpError(int status, QString body);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& body() const { return m_body; }
    QString description() const override;

private:
    ScribeError(Kind kind, int status, QString body);
    Kind m_kind;
    int m_status = 0;
    QString m_body;
};
