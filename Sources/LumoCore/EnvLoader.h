#pragma once

#include "Foundation/LumoError.h"

#include <QHash>
#include <QString>

#include <optional>

// A value that neither the process environment nor the .env files consulted hold.
class EnvError : public LumoError {
public:
    enum class Kind { notSet };
    static EnvError notSet(QString name);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    QString description() const override;

private:
    EnvError(Kind kind, QString name);
    Kind m_kind;
    QString m_name;
};

// Looks values (in practice API keys) up in the process environment and in .env files. Nothing is cached:
// every call reads the environment and the files afresh, so an edited .env takes effect at the next lookup.
// A value counts only when it is not empty; environment values are returned as they are, never trimmed.
namespace EnvLoader {
// The largest .env file that is read. A few keys take a few hundred bytes; the limit leaves room for a
// project's own .env in the working folder, and keeps a file that is not one from taking the memory.
inline constexpr qint64 maximumFileSize = 64 * 1024;

// The KEY=value lines of a .env file; later lines win. Only a regular file (or a link to one) of at most
// maximumFileSize bytes is read, and opening it never waits: a FIFO, a device or a larger file fails at once.
// Throws FileError when the file cannot be read, is not such a file, or is not valid UTF-8.
QHash<QString, QString> load(const QString& filePath);

// The nearest ".env" entry in `startFolder` or above it; the root's own is never considered.
std::optional<QString> findDotEnv(const QString& startFolder);

// The environment's value, else the one in the nearest .env above `startFolder` (default: the working
// folder). The search stops at the first .env found. Throws EnvError::notSet.
QString resolve(const QString& name, const std::optional<QString>& startFolder = std::nullopt);

// The environment's value, else the first of ~/.lumo/.env, ~/.config/lumo/.env and ./.env that sets it. Files
// that are missing or unreadable are passed over. Throws EnvError::notSet.
QString resolveForApp(const QString& name);
} // namespace EnvLoader
