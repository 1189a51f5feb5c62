#include "Foundation/FileError.h"

FileError::FileError(Operation operation, QString path, QString reason)
    : m_operation(operation)
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{
}

QString FileError::description() const
{
    QString verb;
    switch (m_operation) {
    case Operation::read:
        verb = QStringLiteral("read");
        break;
    case Operation::write:
        verb = QStringLiteral("write");
        break;
    case Operation::create:
        verb = QStringLiteral("create");
        break;
    case Operation::remove:
        verb = QStringLiteral("remove");
        break;
    case Operation::move:
        verb = QStringLiteral("move");
        break;
    case Operation::list:
        verb = QStringLiteral("list");
        break;
    }
    return QStringLiteral("Could not %1 \"%2\": %3").arg(verb, m_path, m_reason);
}
