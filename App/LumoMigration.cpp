#include "LumoMigration.h"

#include "Settings/CredentialPresence.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "Settings/LumoSettingsStore.h"

#include "Foundation/OffThread.h"
#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace {

const QString formerSettingsKey = QStringLiteral("dk.tesk.murel.settings.v1");
const QString formerOnboardingKey = QStringLiteral("dk.tesk.murel.onboarding.completed.v1");
const QString formerKeyringService = QStringLiteral("dk.tesk.murel.credentials");
// The literal current service, whatever service the credential store is configured with.
const QString currentKeyringService = QStringLiteral("dk.tesk.lumo.credentials");

UserDefaults formerDefaults()
{
    return UserDefaults(QStringLiteral("dk.tesk"), QStringLiteral("murel"));
}

// Whether anything is at the path, a dangling symbolic link included.
bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// None when the folder cannot be listed: an unreadable folder must never be taken for an empty one.
std::optional<bool> folderHasEntries(const QString& path)
{
    std::error_code error;
    const std::filesystem::directory_iterator entries(
        std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) {
        return std::nullopt;
    }
    return entries != std::filesystem::directory_iterator();
}

// Removes a single file or link, or an empty folder; never anything with contents.
bool removeSingleEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        return QDir().rmdir(path);
    }
    return QFile::remove(path);
}

// Moves `source` to `destination` when the source exists and nothing is at the destination yet; otherwise
// leaves both alone. False only when a move was due and failed. The rename itself never replaces an entry
// that appeared in the meantime.
bool moveIfPossible(const QString& source, const QString& destination)
{
    if (!entryExists(source) || entryExists(destination)) {
        return true;
    }
    return QDir().rename(source, destination);
}

bool migrateDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    const QString current = base + QStringLiteral("/lumo");
    const QString former = base + QStringLiteral("/murel");
    if (QFileInfo(current).isDir()) {
        const std::optional<bool> hasEntries = folderHasEntries(current);
        if (!hasEntries) {
            return false;
        }
        if (*hasEntries) {
            return true;
        }
    }
    if (!entryExists(former)) {
        return true;
    }
    if (entryExists(current) && !removeSingleEntry(current)) {
        return false;
    }
    return QDir().rename(former, current);
}

// A current file that does not parse whole may hold a record in the part that could not be read: the former
// one never replaces it.
void copySettingsRecord(UserDefaults& defaults)
{
    if (!defaults.isReadable() || defaults.contains(LumoDefaultsKeys::settings())) {
        return;
    }
    const UserDefaults former = formerDefaults();
    if (!former.isReadable()) {
        return;
    }
    if (const std::optional<QByteArray> record = former.data(formerSettingsKey)) {
        defaults.setData(LumoDefaultsKeys::settings(), *record);
    }
}

void copyOnboardingFlag(UserDefaults& defaults)
{
    if (defaults.contains(LumoDefaultsKeys::onboardingCompleted())) {
        return;
    }
    const UserDefaults former = formerDefaults();
    if (!former.isReadable()) {
        return;
    }
    if (const std::optional<bool> completed = former.boolean(formerOnboardingKey)) {
        defaults.setBoolean(LumoDefaultsKeys::onboardingCompleted(), *completed);
    }
}

// What the keyring's step did: whether it is done with (nothing to copy counts), and whether it copied a key.
struct KeyringCopy {
    bool finished = true;
    bool copied = false;
};

// The former items stay where they are. A current item with the same account is never replaced; when the
// keyring cannot say whether one exists, the step fails rather than risk overwriting it. Off the main thread:
// the keyring may take its whole answer limit.
KeyringCopy copyKeyringItems()
{
    QList<KeyringItem> formerItems;
    try {
        formerItems = Keyring::items(formerKeyringService);
    } catch (const KeyringError& error) {
        // Without a keyring there is nothing to copy; one that did not answer is asked at the next start.
        return {error.kind() != KeyringError::Kind::notAnswering, false};
    }
    KeyringCopy copy;
    try {
        for (const KeyringItem& item : formerItems) {
            if (item.account.isEmpty() || Keyring::contains(currentKeyringService, item.account)) {
                continue;
            }
            Keyring::write(currentKeyringService, item.account, item.secret);
            copy.copied = true;
        }
    } catch (const KeyringError&) {
        copy.finished = false;
    }
    return copy;
}

bool moveDotFolders()
{
    const QString home = QDir::homePath();
    if (!moveIfPossible(home + QStringLiteral("/.murel"), home + QStringLiteral("/.lumo"))) {
        return false;
    }
    const QString config = home + QStringLiteral("/.config");
    if (entryExists(config + QStringLiteral("/murel")) && !QDir().mkpath(config)) {
        return false;
    }
    return moveIfPossible(config + QStringLiteral("/murel"), config + QStringLiteral("/lumo"));
}

bool moveZiziveCache()
{
    const QString cache = QDir::homePath() + QStringLiteral("/.cache");
    return moveIfPossible(cache + QStringLiteral("/murel-hviske-spike"),
                          cache + QStringLiteral("/lumo-hviske-spike"));
}

} // namespace

namespace LumoMigration {

QCoro::Task<void> runIfNeeded()
{
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolean(LumoDefaultsKeys::formerProductMigrated()) == true) {
        co_return;
    }
    // The first write below may replace a damaged preferences file, before any settings store is open.
    LumoSettingsStore::guardRecord(defaults);
    // Every step runs, whatever happened to the ones before it; copying preferences cannot fail.
    const bool dataFolder = migrateDataFolder();
    copySettingsRecord(defaults);
    copyOnboardingFlag(defaults);
    const bool dotFolders = moveDotFolders();
    // The cache can be downloaded again, so a cache that stays behind does not keep the migration pending.
    moveZiziveCache();
    // With the other questions about keys, so that a key saved meanwhile is seen before anything is copied.
    const KeyringCopy keyring =
        co_await runOffThread(&copyKeyringItems, &CredentialPresence::instance().questions());
    // A key copied after the engine was set up is announced like a key saved in the settings: the engine and
    // the key presence read it.
    if (keyring.copied) {
        NotificationCenter::instance().post(lumoCredentialsDidChange());
    }
    if (dataFolder && dotFolders && keyring.finished) {
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::formerProductMigrated(), true);
    }
}

} // namespace LumoMigration
