#include "EnvLoader.h"

#include "Foundation/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EnvError::EnvError(Kind kind, QString name)
    : m_kind(kind)
    , m_name(std::move(name))
{
}

EnvError EnvError::notSet(QString name)
{
    return EnvError(Kind::notSet, std::move(name));
}

QString EnvError::description() const
{
    return m_name + QStringLiteral(" not set (checked environment and .env)");
}

namespace {
// The whole file, when it is a regular file of at most maximumFileSize bytes. Opened without waiting (a FIFO
// would otherwise wait for a writer for ever) and read to one byte past the limit, since a file may grow
// after it was measured.
QByteArray readSmallRegularFile(const QString& filePath)
{
    const auto failure = [&](const QString& reason) {
        return FileError(FileError::Operation::read, filePath, reason);
    };
    const int fd =
        ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw failure(qt_error_string(errno));
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        throw failure(qt_error_string(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw failure(QStringLiteral("It is not a regular file."));
    }
    const QString tooLarge = QStringLiteral("It is larger than %1 KiB, more than a .env file holds.")
                                 .arg(EnvLoader::maximumFileSize / 1024);
    if (status.st_size > EnvLoader::maximumFileSize) {
        throw failure(tooLarge);
    }
    QByteArray bytes(EnvLoader::maximumFileSize + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw failure(qt_error_string(errno));
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    if (filled > EnvLoader::maximumFileSize) {
        throw failure(tooLarge);
    }
    bytes.truncate(filled);
    return bytes;
}

QString decodeUtf8(const QString& filePath, const QByteArray& bytes)
{
    // Stateless, so a sequence cut off at the end of the file counts as invalid. A leading byte-order mark is
    // dropped by the decoder, which keeps it from becoming part of the first key.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw FileError(FileError::Operation::read, filePath,
                        QStringLiteral("The file is not valid UTF-8 text."));
    }
    return text;
}

// Every line break there is, CR LF counting as one.
QStringList linesOf(const QString& text)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

// Tabs and Unicode space separators at both ends.
QString trimmed(const QString& text)
{
    static const QRegularExpression edges(QStringLiteral("\\A[\\t\\p{Zs}]+|[\\t\\p{Zs}]+\\z"));
    return QString(text).remove(edges);
}

// The user-perceived characters of a text, so a quote or "=" carrying a combining mark is not taken for one.
QStringList charactersOf(const QString& text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        characters.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return characters;
}

QString unquoted(const QString& value)
{
    const QStringList characters = charactersOf(value);
    const bool quoted =
        characters.size() >= 2 && characters.first() == characters.last() &&
        (characters.first() == QLatin1String("\"") || characters.first() == QLatin1String("'"));
    return quoted ? characters.mid(1, characters.size() - 2).join(QString()) : value;
}

std::optional<std::pair<QString, QString>> parseLine(const QString& line)
{
    const QStringList characters = charactersOf(trimmed(line));
    if (characters.isEmpty() || characters.first() == QLatin1String("#")) {
        return std::nullopt;
    }
    const qsizetype equals = characters.indexOf(QStringLiteral("="));
    if (equals < 0) {
        return std::nullopt;
    }
    const QString key = trimmed(characters.first(equals).join(QString()));
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return std::pair(key, unquoted(trimmed(characters.sliced(equals + 1).join(QString()))));
}

std::optional<QString> environmentValue(const QString& name)
{
    const QString value = qEnvironmentVariable(name.toUtf8().constData());
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// The file's value for `name`; a file that is missing or cannot be read holds none.
std::optional<QString> fileValue(const QString& filePath, const QString& name)
{
    try {
        const QString value = EnvLoader::load(filePath).value(name);
        return value.isEmpty() ? std::nullopt : std::optional(value);
    } catch (const FileError&) {
        return std::nullopt;
    }
}
} // namespace

QHash<QString, QString> EnvLoader::load(const QString& filePath)
{
    QHash<QString, QString> values;
    for (const QString& line : linesOf(decodeUtf8(filePath, readSmallRegularFile(filePath)))) {
        if (const auto entry = parseLine(line)) {
            values.insert(entry->first, entry->second);
        }
    }
    return values;
}

std::optional<QString> EnvLoader::findDotEnv(const QString& startFolder)
{
    QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(startFolder));
    while (folder != QLatin1String("/")) {
        const QString candidate = folder + QStringLiteral("/.env");
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
        folder = QFileInfo(folder).path();
    }
    return std::nullopt;
}

QString EnvLoader::resolve(const QString& name, const std::optional<QString>& startFolder)
{
    if (const auto value = environmentValue(name)) {
        return *value;
    }
    if (const auto dotEnv = findDotEnv(startFolder.value_or(QDir::currentPath()))) {
        if (const auto value = fileValue(*dotEnv, name)) {
            return *value;
        }
    }
    throw EnvError::notSet(name);
}

QString EnvLoader::resolveForApp(const QString& name)
{
    if (const auto value = environmentValue(name)) {
        return *value;
    }
    const QString home = QDir::homePath();
    const QString candidates[] = {home + QStringLiteral("/.lumo/.env"),
                                  home + QStringLiteral("/.config/lumo/.env"),
                                  QDir::currentPath() + QStringLiteral("/.env")};
    for (const QString& filePath : candidates) {
        if (const auto value = fileValue(filePath, name)) {
            return *value;
        }
    }
    throw EnvError::notSet(name);
}
