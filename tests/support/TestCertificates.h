#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

// A certificate authority made for one test with the openssl tool, and server certificates it signed, in a
// temporary folder: one for the loopback address (127.0.0.1 and localhost) and one for another host. Clients
// of the test trust the authority through its file (authorityFile()); the system's store knows none of them.
class TestCertificates {
public:
    enum class Host { loopback, elsewhere };

    // Fails the process when the openssl tool is missing or fails: the TLS tests cannot do without it.
    TestCertificates();

    QString authorityFile() const { return m_folder.filePath(QStringLiteral("authority.pem")); }
    QString certificateFile(Host host) const;
    QString keyFile(Host host) const;
    // What a QSslServer needs to present the certificate for `host`.
    QSslConfiguration serverConfiguration(Host host) const;

private:
    void run(const QStringList& arguments) const;

    QTemporaryDir m_folder;
};
