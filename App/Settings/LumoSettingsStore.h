#pragma once

#include "Settings/LumoAppSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The settings record in the user defaults: read by load(), written only by save(). The application core
// owns the one store that writes it (every window changes the settings through the application) and posts
// lumoSettingsDidChange itself when the change should be applied.
class LumoSettingsStore {
public:
    // Stored settings that could not be read, kept in a file of their own beside the settings file, so that
    // the next save cannot lose them.
    struct UnreadableRecord {
        QString reason;
        // Where they were kept; none when they could not be kept, and `copyFailure` says why.
        std::optional<QString> copy;
        QString copyFailure;

        // "Settings could not be read; defaults in use (a copy is kept at …)".
        QString logLine() const;
        // "a copy … is kept at …" or "no copy could be kept: …".
        QString whereKept(const QString& what) const;
    };

    // What load() found under the key.
    struct Reading {
        LumoAppSettings settings;
        // The record could not be read at all (not JSON, not stored as data, in a settings file that does not
        // parse, or behind a link that leads nowhere): the defaults stand in for it.
        std::optional<UnreadableRecord> unreadable;
        // What a readable record held but could not be read: members that took their default ("historyLimit")
        // and list elements that were left out ("modes[3]"). The record as stored is kept aside all the same
        // (`membersKept`).
        QStringList unreadableMembers;
        std::optional<UnreadableRecord> membersKept;

        // Whether the history limit stands in for one that could not be read. It is then the largest a user
        // can choose, not the default, so that nothing the user kept is deleted on the strength of a limit
        // the user never chose: not while it stands in, nor after the next save stores it.
        bool historyLimitStandsIn() const;
    };

    // Opens the store on the standard defaults, with guardRecord().
    LumoSettingsStore();

    // What stands in for a record that could not be read: the defaults, with the largest history limit a
    // user can choose.
    static LumoAppSettings standIn();
    // Has `defaults` write the stand-in as the record when it replaces a damaged file from which no record
    // could be read. Without it the new file would hold no record at all, which reads as a first start and
    // takes the default history limit, a smaller one than the stand-in's. Whoever may write the preferences
    // before a store is opened (the migration) calls it first.
    static void guardRecord(UserDefaults& defaults);

    UserDefaults& defaults() const { return *m_defaults; }
    const QString& key() const { return m_key; }

    // The stored record, or the defaults when nothing is stored. Never writes the record, never fails: a
    // record repaired while reading is stored again only at the next save. What cannot be read is copied
    // aside once (the same damage is kept once, whoever reads it how often). A record this store read or
    // saved last is not decoded again.
    Reading read() const;
    LumoAppSettings load() const { return read().settings; }
    // Stores `settings` as the record (UserDefaults::changed follows).
    void save(const LumoAppSettings& settings) const;

private:
    UnreadableRecord keepAside(const QString& original, const QByteArray& contents, QString reason) const;
    UnreadableRecord keepRecordAside(const QByteArray& record, QString reason) const;
    UnreadableRecord keepFileAside(QString reason) const;

    UserDefaults* m_defaults;
    QString m_key;
    // The document this store read or saved last, and what it reads as.
    struct Known {
        QByteArray document;
        Reading reading;
    };
    mutable std::optional<Known> m_known;
};
