#pragma once

#include "Settings/LumoAppSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The settings record in the user defaults: read by load(), written only by save(). A writer posts
// lumoSettingsDidChange itself when the change should be applied. Each owner makes its own store; all of them
// share the one stored record.
class LumoSettingsStore {
public:
    // A stored record that could not be read at all: the defaults stand in for it, and it is kept in a file
    // of its own beside the settings file, so that the next save cannot lose it.
    struct UnreadableRecord {
        QString reason;
        // Where the record was kept; none when it could not be kept, and `copyFailure` says why.
        std::optional<QString> copy;
        QString copyFailure;

        // "Settings could not be read; defaults in use (a copy is kept at …)".
        QString logLine() const;
    };

    // What load() found under the key.
    struct Reading {
        LumoAppSettings settings;
        std::optional<UnreadableRecord> unreadable;
        // Members of a readable record that could not be read and took their default.
        QStringList unreadableMembers;

        // The most dictations the history may keep: the settings' limit, unless that limit is a default
        // standing in for one that could not be read. Then it is the largest limit a user can choose, so that
        // nothing the user kept is cut on the strength of a default.
        qint64 historyCap() const;
    };

    LumoSettingsStore();

    UserDefaults& defaults() const { return *m_defaults; }
    const QString& key() const { return m_key; }

    // The stored record, or the defaults when nothing readable is stored. Never writes the record, never
    // fails: a record repaired while reading is stored again only at the next save. A record that cannot be
    // read at all is copied aside once (the same record is kept once, whoever reads it how often).
    Reading read() const;
    LumoAppSettings load() const { return read().settings; }
    // Stores `settings` as the record (UserDefaults::changed follows).
    void save(const LumoAppSettings& settings) const;

private:
    UnreadableRecord keepAside(const QByteArray& record, QString reason) const;

    UserDefaults* m_defaults;
    QString m_key;
};
