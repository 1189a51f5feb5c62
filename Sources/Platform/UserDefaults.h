#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSettings;

// The user's preferences of one application domain, kept where and how QSettings keeps them on this desktop:
// $XDG_CONFIG_HOME/<organization>/<application>.conf, readable by the user alone (0600 in a 0700 folder).
// The file's place is looked up on every call, so a changed XDG_CONFIG_HOME (a test's temporary home) takes
// effect at once, and every write is flushed to the disk before the call returns. Each write through an
// object emits changed(key), so windows can follow a flag.
//
// A write replaces the file only once the whole new file is on the disk. One that fails (a full disk) leaves
// the file as it was, so readers go on seeing the old value, and emits writeFailed() instead of changed().
// One whose new file is in place but whose folder could not be flushed to the disk after it is a write done:
// changed() is emitted, and writeUnconfirmed() says that it may not be on the disk yet.
//
// A file behind a symbolic link that leads nowhere (into a dotfiles folder not mounted yet, or round in a
// loop) is out of reach, not missing: it is unreadable, and nothing is written, so that the link is left
// pointing where it pointed; each write emits writeFailed().
//
// A file that does not parse whole is never written over as it is: QSettings would save only the part it
// could parse. Before the first write it is copied aside (DamagedCopy), the write goes on over what could be
// read, with a stand-in for each key that has one and could not be read, and keptAside() is emitted.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // A copy of a damaged file, and the keys whose stand-ins went into the file that replaced it.
    struct KeptCopy {
        QString path;
        QStringList standIns;
    };

    UserDefaults(QString organization, QString application, QObject* parent = nullptr);

    // The application's own domain ("dk.tesk", "lumo"); one object for the process, used on the main thread.
    static UserDefaults& standard();

    QString filePath() const;
    // False when the file exists but cannot be read or does not parse whole, or lies behind a link that leads
    // nowhere; a missing file is an empty domain.
    bool isReadable() const;
    // The copies of a damaged file this object kept before writing, oldest first.
    const QList<KeptCopy>& keptAsideCopies() const { return m_keptAside; }

    // What is written for `key` when a damaged file is replaced and `key` could not be read from it. The
    // damage may have taken its value, and a file without the key reads as one in which it was never set,
    // so the key's owner says what stands in for the value that was lost.
    void setStandIn(const QString& key, const QVariant& value);

    bool contains(const QString& key) const;
    // None when the key is absent or holds something other than data.
    std::optional<QByteArray> data(const QString& key) const;
    // None when the key is absent or holds something other than text.
    std::optional<QString> string(const QString& key) const;
    // None when the key is absent; any stored value is read as a boolean ("true" is true).
    std::optional<bool> boolean(const QString& key) const;

    void setData(const QString& key, const QByteArray& value);
    void setString(const QString& key, const QString& value);
    void setBoolean(const QString& key, bool value);
    void remove(const QString& key);

Q_SIGNALS:
    void changed(const QString& key);
    // The file did not parse whole; it was copied to `copy` before a write, which wrote the stand-ins of
    // the keys `standIns` (none when the write failed).
    void keptAside(const QString& copy, const QStringList& standIns);
    // Writing `key` failed, for `reason`; the file was left as it was.
    void writeFailed(const QString& key, const QString& reason);
    // Writing `key` replaced the file (changed() came first), but that it is on the disk is not confirmed,
    // for `reason`: a power cut may still bring the old file back.
    void writeUnconfirmed(const QString& key, const QString& reason);

private:
    QVariant value(const QString& key) const;
    void write(const QString& key, const std::optional<QVariant>& value);
    std::optional<QString> keepDamagedFileAside(const QString& path);
    QHash<QString, QVariant> standInsMissingFrom(const QSettings& damaged, const QString& written) const;
    void noteKeptAside(const KeptCopy& copy);

    QString m_organization;
    QString m_application;
    QList<KeptCopy> m_keptAside;
    QHash<QString, QVariant> m_standIns;
};
