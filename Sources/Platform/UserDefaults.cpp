#include "Platform/UserDefaults.h"

#include "Foundation/AtomicFile.h"
#include "Foundation/DamagedCopy.h"
#include "Foundation/FileError.h"
#include "Foundation/LinkTarget.h"
#include "Foundation/PrivateFolders.h"
#include "Platform/PrivateTempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(defaultsLog, "dk.tesk.lumo.defaults")

// A settings file as it was when it was parsed.
struct FileVersion {
    qint64 size = 0;
    QDateTime modified;
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

FileVersion versionOf(const QString& path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

// Qt parses a settings file once per process and again only when its size or time stamp changed; it parses
// each section on the first read of a key in it, and tells of a parse error only the QSettings object that
// met it. A second object on the same unchanged file therefore reports no error, whatever the file holds. So
// every object here parses the whole file at once (parsesWhole), and what it found is remembered for the file
// as it was then. Main thread only, like every UserDefaults.
QHash<QString, FileVersion>& damagedFiles()
{
    static QHash<QString, FileVersion> files;
    return files;
}

bool parsesWhole(QSettings& settings)
{
    settings.allKeys();
    const QString path = settings.fileName();
    if (settings.status() == QSettings::FormatError) {
        damagedFiles().insert(path, versionOf(path));
        return false;
    }
    const auto known = damagedFiles().constFind(path);
    return known == damagedFiles().cend() || *known != versionOf(path);
}

// The folder and the file are ours alone, including ones that an earlier version created with the default
// modes. A missing file is created empty with its final mode first: QSettings keeps the mode of a file that
// exists, and makes a new one readable by everybody.
void makePrivate(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    try {
        createPrivateFolders(folder);
    } catch (const FileError& error) {
        qCWarning(defaultsLog) << error.description();
        return;
    }
    struct stat status {};
    const QByteArray encodedFolder = QFile::encodeName(folder);
    if (::stat(encodedFolder.constData(), &status) == 0 && (status.st_mode & 077) != 0) {
        ::chmod(encodedFolder.constData(), 0700);
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return;
    }
    if (::fstat(fd, &status) == 0 && (status.st_mode & 077) != 0) {
        ::fchmod(fd, 0600);
    }
    ::close(fd);
}

// The file as QSettings writes it with the change made: every key that could be read, the stand-ins, and the
// new value. QSettings writes into a temporary file of its own, and it does not notice every failed write (a
// full disk gives it an empty file), so the settings file itself is only ever replaced by AtomicFile, which
// does.
QByteArray contentsWith(const QSettings& current, const QHash<QString, QVariant>& standIns,
                        const QString& key, const std::optional<QVariant>& value)
{
    QTemporaryFile staging(PrivateTempFolder::filePath(QStringLiteral("settings-XXXXXX.conf")));
    if (!staging.open()) {
        throw FileError(FileError::Operation::write, staging.fileTemplate(), staging.errorString());
    }
    staging.close();
    {
        QSettings next(staging.fileName(), QSettings::IniFormat);
        for (const QString& each : current.allKeys()) {
            next.setValue(each, current.value(each));
        }
        for (auto standIn = standIns.cbegin(); standIn != standIns.cend(); ++standIn) {
            next.setValue(standIn.key(), standIn.value());
        }
        if (value) {
            next.setValue(key, *value);
        } else {
            next.remove(key);
        }
        next.sync();
        if (next.status() != QSettings::NoError) {
            throw FileError(FileError::Operation::write, staging.fileName(),
                            QStringLiteral("the settings could not be written out"));
        }
    }
    QFile written(staging.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        throw FileError(FileError::Operation::read, staging.fileName(), written.errorString());
    }
    QByteArray contents = written.readAll();
    if (written.error() != QFileDevice::NoError) {
        throw FileError(FileError::Operation::read, staging.fileName(), written.errorString());
    }
    return contents;
}
} // namespace

UserDefaults::UserDefaults(QString organization, QString application, QObject* parent)
    : QObject(parent)
    , m_organization(std::move(organization))
    , m_application(std::move(application))
{
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
    return defaults;
}

QString UserDefaults::filePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           m_organization + QLatin1Char('/') + m_application + QStringLiteral(".conf");
}

bool UserDefaults::isReadable() const
{
    const QString path = filePath();
    if (LinkTarget::brokenLink(path)) {
        return false;
    }
    const QFileInfo file(path);
    if (!file.exists()) {
        return true;
    }
    if (!file.isReadable()) {
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    return parsesWhole(settings) && settings.status() == QSettings::NoError;
}

bool UserDefaults::contains(const QString& key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    parsesWhole(settings);
    return settings.contains(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    parsesWhole(settings);
    return settings.value(key);
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return stored.toByteArray();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return stored.toString();
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    const QVariant stored = value(key);
    if (!stored.isValid()) {
        return std::nullopt;
    }
    return stored.toBool();
}

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    write(key, QVariant(value));
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    write(key, QVariant(value));
}

void UserDefaults::setBoolean(const QString& key, bool value)
{
    write(key, QVariant(value));
}

void UserDefaults::remove(const QString& key)
{
    write(key, std::nullopt);
}

void UserDefaults::write(const QString& key, const std::optional<QVariant>& value)
{
    const QString path = filePath();
    if (const std::optional<QString> link = LinkTarget::brokenLink(path)) {
        // A file written here would stand where the user's file is meant to come back.
        const QString reason = FileError(FileError::Operation::write, path, *link).description();
        qCWarning(defaultsLog).noquote() << "Not writing the key" << key << "-" << reason;
        Q_EMIT writeFailed(key, reason);
        return;
    }
    makePrivate(path);
    QSettings settings(path, QSettings::IniFormat);
    const bool whole = parsesWhole(settings);
    if (settings.status() == QSettings::AccessError) {
        // A file we cannot read would be replaced by one holding this key alone.
        qCWarning(defaultsLog) << "Not writing the key" << key << "to the unreadable" << path;
        return;
    }
    std::optional<QString> copy;
    QHash<QString, QVariant> standIns;
    if (!whole) {
        copy = keepDamagedFileAside(path);
        if (!copy) {
            return;
        }
        standIns = standInsMissingFrom(settings, key);
    }
    const FileVersion before = versionOf(path);
    std::optional<AtomicFile::DurabilityUnconfirmed> unconfirmed;
    try {
        unconfirmed = AtomicFile::writeDurably(path, {contentsWith(settings, standIns, key, value)});
    } catch (const FileError& error) {
        // The file keeps what it held; readers go on seeing that, and the writer hears why.
        qCWarning(defaultsLog).noquote() << "Could not write the key" << key << "-" << error.description();
        if (copy) {
            noteKeptAside({*copy, {}});
        }
        Q_EMIT writeFailed(key, error.description());
        return;
    }
    if (copy) {
        noteKeptAside({*copy, standIns.keys()});
    }
    // Qt parses a file again only when its size or time stamp changed, and the clock that stamps files ticks
    // in milliseconds or slower: a new file of the old size written within the old one's tick would be taken
    // for the old one, and every later read and write would start from the old contents.
    if (versionOf(path) == before) {
        const qint64 later = before.modified.toMSecsSinceEpoch() + 1;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {later / 1000, (later % 1000) * 1000000}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
    damagedFiles().remove(path);
    Q_EMIT changed(key);
    if (unconfirmed) {
        qCWarning(defaultsLog).noquote() << "Wrote the key" << key << "but" << unconfirmed->description();
        Q_EMIT writeUnconfirmed(key, unconfirmed->description());
    }
}

void UserDefaults::setStandIn(const QString& key, const QVariant& value)
{
    m_standIns.insert(key, value);
}

std::optional<QString> UserDefaults::keepDamagedFileAside(const QString& path)
{
    QFile file(path);
    QString copy;
    try {
        if (!file.open(QIODevice::ReadOnly)) {
            throw FileError(FileError::Operation::read, path, file.errorString());
        }
        const QByteArray contents = file.readAll();
        // The settings store may have kept this very file already, when it found the record unreadable.
        copy = DamagedCopy::existingCopy(path, contents).value_or(QString());
        if (copy.isEmpty()) {
            copy = DamagedCopy::write(path, contents);
        }
    } catch (const FileError& error) {
        // Without a copy, writing would lose what could not be parsed for good.
        qCWarning(defaultsLog) << "Not writing to the damaged" << path
                               << "as it could not be copied:" << error.description();
        return std::nullopt;
    }
    qCWarning(defaultsLog) << "The damaged" << path << "was copied to" << copy << "before a write";
    return copy;
}

// The key being written needs none: its new value is what the file will hold.
QHash<QString, QVariant> UserDefaults::standInsMissingFrom(const QSettings& damaged,
                                                           const QString& written) const
{
    QHash<QString, QVariant> missing;
    for (auto standIn = m_standIns.cbegin(); standIn != m_standIns.cend(); ++standIn) {
        if (standIn.key() != written && !damaged.contains(standIn.key())) {
            missing.insert(standIn.key(), standIn.value());
        }
    }
    return missing;
}

void UserDefaults::noteKeptAside(const KeptCopy& copy)
{
    m_keptAside.append(copy);
    Q_EMIT keptAside(copy.path, copy.standIns);
}
