// lumo-test-resource: former-keyring
#include "LumoMigration.h"

#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoSettingsStore.h"

#include "Platform/Keyring.h"
#include "Platform/UserDefaults.h"

#include "AsyncTest.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace {

// Root ignores file permissions. For as long as this lives the calling thread drops the two capabilities that
// let it, so permissions stop it as they would stop any user (for other users this changes nothing).
class PermissionsEnforced {
public:
    PermissionsEnforced()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0) {
            qFatal("capget failed");
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (syscall(SYS_capset, &m_header, reduced) != 0) {
            qFatal("capset failed");
        }
    }
    ~PermissionsEnforced() { syscall(SYS_capset, &m_header, m_saved); }
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

const QString formerService = QStringLiteral("dk.tesk.murel.credentials");
const QString currentService = QStringLiteral("dk.tesk.lumo.credentials");
const QStringList accounts{QStringLiteral("groq.api-key"), QStringLiteral("openai.api-key"),
                           QStringLiteral("custom-endpoint.0F8FAD5B-D9CB-469F-A165-70867728950E.api-key")};

UserDefaults former()
{
    return UserDefaults(QStringLiteral("dk.tesk"), QStringLiteral("murel"));
}

// Runs the migration to its end, keyring step and all.
bool migrate()
{
    return awaitOutcome(LumoMigration::runIfNeeded()).succeeded();
}

bool migrated()
{
    return UserDefaults::standard().boolean(LumoDefaultsKeys::formerProductMigrated()) == true;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void removeKeyringItems()
{
    for (const QString& account : accounts) {
        Keyring::remove(formerService, account);
        Keyring::remove(currentService, account);
    }
}

} // namespace

class LumoMigrationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

    QString home(const QString& relative) const { return m_home->path() + QLatin1Char('/') + relative; }
    QString data(const QString& relative) const { return home(QStringLiteral(".local/share/") + relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("LUMO_TEST_SERVICES"),
                 "needs the private keyring of scripts/test.sh; never the user's own");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        removeKeyringItems();
    }

    void cleanup()
    {
        removeKeyringItems();
        // Permissions changed by a test must not keep the temporary home from being removed.
        QDir::setCurrent(QDir::rootPath());
        for (const QString& folder : {data(QStringLiteral("lumo")), home(QStringLiteral(".cache"))}) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_home.reset();
    }

    void nothingToCarryOver()
    {
        QVERIFY(migrate());
        QVERIFY(migrated());
        QVERIFY(!UserDefaults::standard().contains(LumoDefaultsKeys::settings()));
        QVERIFY(!UserDefaults::standard().contains(LumoDefaultsKeys::onboardingCompleted()));
        QVERIFY(!QFile::exists(data(QStringLiteral("lumo"))));
        QVERIFY(!QFile::exists(home(QStringLiteral(".lumo"))));
    }

    void dataFolder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QByteArray>("expectedHistory");
        QTest::addColumn<bool>("formerStays");
        QTest::newRow("only the former folder") << QString() << QByteArray("former") << false;
        QTest::newRow("empty current folder gives way")
            << QStringLiteral("empty folder") << QByteArray("former") << false;
        QTest::newRow("a file in its place gives way")
            << QStringLiteral("file") << QByteArray("former") << false;
        QTest::newRow("current folder with data stays")
            << QStringLiteral("data") << QByteArray("current") << true;
    }

    void dataFolder()
    {
        QFETCH(QString, current);
        QFETCH(QByteArray, expectedHistory);
        QFETCH(bool, formerStays);
        m_home->writeFile(QStringLiteral(".local/share/murel/dictation-history.json"), "former");
        m_home->writeFile(QStringLiteral(".local/share/murel/recovery/a.wav"), "audio");
        if (current == QLatin1String("empty folder")) {
            QVERIFY(QDir().mkpath(data(QStringLiteral("lumo"))));
        } else if (current == QLatin1String("file")) {
            m_home->writeFile(QStringLiteral(".local/share/lumo"), "stray");
        } else if (current == QLatin1String("data")) {
            m_home->writeFile(QStringLiteral(".local/share/lumo/dictation-history.json"), "current");
        }

        QVERIFY(migrate());

        QVERIFY(migrated());
        QCOMPARE(contents(data(QStringLiteral("lumo/dictation-history.json"))), expectedHistory);
        QCOMPARE(QFile::exists(data(QStringLiteral("murel"))), formerStays);
        if (!formerStays) {
            QCOMPARE(contents(data(QStringLiteral("lumo/recovery/a.wav"))), QByteArray("audio"));
        }
    }

    void unlistableDataFolderFailsAndKeepsBothSides()
    {
        m_home->writeFile(QStringLiteral(".local/share/murel/dictation-history.json"), "former");
        m_home->writeFile(QStringLiteral(".local/share/lumo/dictation-history.json"), "current");
        QVERIFY(QFile::setPermissions(data(QStringLiteral("lumo")), {}));
        {
            const PermissionsEnforced enforced;
            QVERIFY(migrate());
        }
        QVERIFY(!migrated());
        QVERIFY(QFile::setPermissions(data(QStringLiteral("lumo")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(contents(data(QStringLiteral("lumo/dictation-history.json"))), QByteArray("current"));
        QCOMPARE(contents(data(QStringLiteral("murel/dictation-history.json"))), QByteArray("former"));

        // Once the folder can be read the step finds it in use and the migration completes.
        QVERIFY(migrate());
        QVERIFY(migrated());
        QCOMPARE(contents(data(QStringLiteral("lumo/dictation-history.json"))), QByteArray("current"));
    }

    void preferencesAreCopied()
    {
        // Bytes are copied as they are; the settings reader deals with whatever they hold.
        const QByteArray record("{\"historyLimit\":\"many\",\"x\":[1,2", 31);
        auto formerDefaults = former();
        formerDefaults.setData(QStringLiteral("dk.tesk.murel.settings.v1"), record);
        formerDefaults.setBoolean(QStringLiteral("dk.tesk.murel.onboarding.completed.v1"), true);

        QVERIFY(migrate());

        QVERIFY(migrated());
        QCOMPARE(UserDefaults::standard().data(LumoDefaultsKeys::settings()), record);
        QCOMPARE(UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()), true);
        QCOMPARE(formerDefaults.data(QStringLiteral("dk.tesk.murel.settings.v1")), record);
    }

    void currentPreferencesAreNeverReplaced()
    {
        auto formerDefaults = former();
        formerDefaults.setData(QStringLiteral("dk.tesk.murel.settings.v1"), "{\"showHUD\":false}");
        formerDefaults.setBoolean(QStringLiteral("dk.tesk.murel.onboarding.completed.v1"), true);
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), "{}");
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), false);

        QVERIFY(migrate());

        QVERIFY(migrated());
        QCOMPARE(UserDefaults::standard().data(LumoDefaultsKeys::settings()), QByteArray("{}"));
        QCOMPARE(UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()), false);
    }

    // A current preferences file that does not parse may hold a record where it could not be read: the
    // former record never replaces it. The migration's own write replaces the damaged file after a copy of it
    // is kept, and the record that stands in for one the damage took goes in.
    void aDamagedCurrentFileGetsNoFormerRecord()
    {
        auto formerDefaults = former();
        formerDefaults.setData(QStringLiteral("dk.tesk.murel.settings.v1"), "{\"historyLimit\":20}");
        QByteArray noise(600, '\0');
        for (int index = 0; index < noise.size(); ++index) {
            noise[index] = char((index * 7919 + 13) % 251);
        }
        const QString path = m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"), noise);

        QVERIFY(migrate());

        QVERIFY(migrated());
        // The defaults, with the largest history limit: nothing the user kept is deleted for it.
        LumoAppSettings standIn = LumoAppSettings::defaults();
        standIn.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
        QCOMPARE(LumoSettingsStore().load(), standIn);
        const QDir folder = QFileInfo(path).dir();
        const QStringList copies = folder.entryList({QStringLiteral("lumo-damaged-*.conf")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(contents(folder.filePath(copies.constFirst())), noise);
    }

    void keyringItemsAreCopied()
    {
        Keyring::write(formerService, accounts[0], "gsk_former");
        Keyring::write(formerService, accounts[1], "sk_former");
        Keyring::write(formerService, accounts[2], "custom_former");
        Keyring::write(currentService, accounts[1], "sk_current");

        QVERIFY(migrate());

        QVERIFY(migrated());
        QCOMPARE(Keyring::read(currentService, accounts[0]), QByteArray("gsk_former"));
        QCOMPARE(Keyring::read(currentService, accounts[1]), QByteArray("sk_current"));
        QCOMPARE(Keyring::read(currentService, accounts[2]), QByteArray("custom_former"));
        // The former items stay.
        QCOMPARE(Keyring::read(formerService, accounts[0]), QByteArray("gsk_former"));
        QCOMPARE(Keyring::read(formerService, accounts[1]), QByteArray("sk_former"));
    }

    void dotFoldersAreMoved()
    {
        m_home->writeFile(QStringLiteral(".murel/.env"), "GROQ_API_KEY=a");
        m_home->writeFile(QStringLiteral(".config/murel/.env"), "GROQ_API_KEY=b");
        m_home->writeFile(QStringLiteral(".cache/murel-hviske-spike/venv/python"), "python");

        QVERIFY(migrate());

        QVERIFY(migrated());
        QCOMPARE(contents(home(QStringLiteral(".lumo/.env"))), QByteArray("GROQ_API_KEY=a"));
        QCOMPARE(contents(home(QStringLiteral(".config/lumo/.env"))), QByteArray("GROQ_API_KEY=b"));
        QCOMPARE(contents(home(QStringLiteral(".cache/lumo-hviske-spike/venv/python"))),
                 QByteArray("python"));
        QVERIFY(!QFile::exists(home(QStringLiteral(".murel"))));
        QVERIFY(!QFile::exists(home(QStringLiteral(".config/murel"))));
        QVERIFY(!QFile::exists(home(QStringLiteral(".cache/murel-hviske-spike"))));
    }

    void existingDotFoldersStay()
    {
        m_home->writeFile(QStringLiteral(".murel/.env"), "former");
        m_home->writeFile(QStringLiteral(".lumo/.env"), "current");
        m_home->writeFile(QStringLiteral(".cache/murel-hviske-spike/a"), "former");
        m_home->writeFile(QStringLiteral(".cache/lumo-hviske-spike/a"), "current");

        QVERIFY(migrate());

        QVERIFY(migrated());
        QCOMPARE(contents(home(QStringLiteral(".lumo/.env"))), QByteArray("current"));
        QCOMPARE(contents(home(QStringLiteral(".murel/.env"))), QByteArray("former"));
        QCOMPARE(contents(home(QStringLiteral(".cache/lumo-hviske-spike/a"))), QByteArray("current"));
        QCOMPARE(contents(home(QStringLiteral(".cache/murel-hviske-spike/a"))), QByteArray("former"));
    }

    void failedCacheMoveIsNotRetried()
    {
        m_home->writeFile(QStringLiteral(".cache/murel-hviske-spike/a"), "former");
        QVERIFY(QFile::setPermissions(home(QStringLiteral(".cache")), QFile::ReadOwner | QFile::ExeOwner));
        {
            const PermissionsEnforced enforced;
            QVERIFY(migrate());
        }
        QVERIFY(migrated());
        QVERIFY(QFile::setPermissions(home(QStringLiteral(".cache")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(migrate());
        QVERIFY(QFile::exists(home(QStringLiteral(".cache/murel-hviske-spike/a"))));
        QVERIFY(!QFile::exists(home(QStringLiteral(".cache/lumo-hviske-spike"))));
    }

    void secondRunDoesNothing()
    {
        QVERIFY(migrate());
        QVERIFY(migrated());
        // Former data that shows up later stays where it is.
        m_home->writeFile(QStringLiteral(".local/share/murel/dictation-history.json"), "former");
        m_home->writeFile(QStringLiteral(".murel/.env"), "former");
        former().setData(QStringLiteral("dk.tesk.murel.settings.v1"), "{}");
        Keyring::write(formerService, accounts[0], "gsk_former");

        QVERIFY(migrate());

        QVERIFY(!QFile::exists(data(QStringLiteral("lumo"))));
        QVERIFY(!QFile::exists(home(QStringLiteral(".lumo"))));
        QVERIFY(!UserDefaults::standard().contains(LumoDefaultsKeys::settings()));
        QCOMPARE(Keyring::read(currentService, accounts[0]), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(LumoMigrationTest)
#include "tst_LumoMigration.moc"
