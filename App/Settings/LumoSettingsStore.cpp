#include "Settings/LumoSettingsStore.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Foundation/DamagedCopy.h"
#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "Foundation/LinkTarget.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString LumoSettingsStore::UnreadableRecord::logLine() const
{
    if (copy) {
        return QStringLiteral("Settings could not be read; defaults in use (a copy is kept at %1)")
            .arg(*copy);
    }
    return QStringLiteral("Settings could not be read; defaults in use (no copy could be kept: %1)")
        .arg(copyFailure);
}

QString LumoSettingsStore::UnreadableRecord::whereKept(const QString& what) const
{
    if (copy) {
        return QStringLiteral("a copy of %1 is kept at %2").arg(what, *copy);
    }
    return QStringLiteral("no copy of %1 could be kept: %2").arg(what, copyFailure);
}

bool LumoSettingsStore::Reading::historyLimitStandsIn() const
{
    return unreadable || unreadableMembers.contains(QStringLiteral("historyLimit"));
}

LumoSettingsStore::LumoSettingsStore()
    : m_defaults(&UserDefaults::standard())
    , m_key(LumoDefaultsKeys::settings())
{
    guardRecord(*m_defaults);
}

LumoAppSettings LumoSettingsStore::standIn()
{
    LumoAppSettings settings = LumoAppSettings::defaults();
    settings.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
    return settings;
}

void LumoSettingsStore::guardRecord(UserDefaults& defaults)
{
    defaults.setStandIn(LumoDefaultsKeys::settings(), standIn().encode());
}

void LumoSettingsStore::save(const LumoAppSettings& settings) const
{
    QByteArray document = settings.encode();
    m_defaults->setData(m_key, document);
    // Should the write fail, the stored document differs from this one and is read in full next time.
    m_known = Known{std::move(document), Reading{settings, std::nullopt, {}, std::nullopt}};
}

LumoSettingsStore::Reading LumoSettingsStore::read() const
{
    const std::optional<QByteArray> document = m_defaults->data(m_key);
    if (document && m_known && m_known->document == *document) {
        return m_known->reading;
    }
    Reading reading{LumoAppSettings::defaults(), std::nullopt, {}, std::nullopt};
    if (document) {
        try {
            reading.settings = LumoAppSettings::decode(*document, reading.unreadableMembers);
        } catch (const JsonError& error) {
            reading.unreadable = keepRecordAside(*document, error.description());
        }
        if (!reading.unreadableMembers.isEmpty()) {
            reading.membersKept =
                keepRecordAside(*document, QStringLiteral("members could not be read: ") +
                                               reading.unreadableMembers.join(QStringLiteral(", ")));
        }
    } else if (m_defaults->contains(m_key)) {
        // Stored by hand as text, say: what QSettings makes of such text is not the text itself.
        reading.unreadable = keepFileAside(QStringLiteral("the record is not stored as data"));
    } else if (const std::optional<QString> link = LinkTarget::brokenLink(m_defaults->filePath())) {
        // Out of reach, not missing: the record may well be in the file the link is meant to lead to, which
        // stays where it is, so there is nothing to copy.
        reading.unreadable =
            UnreadableRecord{QStringLiteral("the settings file is out of reach"), std::nullopt, *link};
    } else if (!m_defaults->isReadable()) {
        // The record may well be in the part that could not be read.
        reading.unreadable = keepFileAside(QStringLiteral("the settings file does not parse"));
    }
    if (reading.unreadable) {
        reading.settings = standIn();
    } else if (reading.historyLimitStandsIn()) {
        reading.settings.historyLimit = standIn().historyLimit;
    }
    if (document) {
        m_known = Known{*document, reading};
    }
    return reading;
}

LumoSettingsStore::UnreadableRecord
LumoSettingsStore::keepAside(const QString& original, const QByteArray& contents, QString reason) const
{
    UnreadableRecord unreadable{std::move(reason), std::nullopt, {}};
    unreadable.copy = DamagedCopy::existingCopy(original, contents);
    if (unreadable.copy) {
        return unreadable;
    }
    try {
        unreadable.copy = DamagedCopy::write(original, contents);
    } catch (const FileError& error) {
        unreadable.copyFailure = error.description();
    }
    return unreadable;
}

// Named after the key, beside the settings file: "dk.tesk.lumo.settings.v1-damaged-<stamp>.json".
LumoSettingsStore::UnreadableRecord LumoSettingsStore::keepRecordAside(const QByteArray& record,
                                                                       QString reason) const
{
    return keepAside(QFileInfo(m_defaults->filePath()).dir().filePath(m_key + QStringLiteral(".json")),
                     record, std::move(reason));
}

// The settings file as it is, named after it: "lumo-damaged-<stamp>.conf", the copy UserDefaults would keep
// before its next write.
LumoSettingsStore::UnreadableRecord LumoSettingsStore::keepFileAside(QString reason) const
{
    const QString path = m_defaults->filePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::move(reason), std::nullopt,
                FileError(FileError::Operation::read, path, file.errorString()).description()};
    }
    return keepAside(path, file.readAll(), std::move(reason));
}
