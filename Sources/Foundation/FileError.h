#pragma once

#include "Foundation/LumoError.h"

// A file-system call that failed: what was tried, on which path, and the system's reason.
class FileError : public LumoError {
public:
    enum class Operation { read, write, create, remove, move, list };
    FileError(Operation operation, QString path, QString reason);

    Operation operation() const { return m_operation; }
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    QString description() const override;

private:
    Operation m_operation;
    QString m_path;
    QString m_reason;
};
