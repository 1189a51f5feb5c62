#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

namespace {
// Extensions for the authority and for each server certificate; no system configuration is read.
const char kConfiguration[] = R"([req]
distinguished_name = name
[name]
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign
[loopback]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
[elsewhere]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:elsewhere.invalid
)";

QString nameOf(TestCertificates::Host host)
{
    return host == TestCertificates::Host::loopback ? QStringLiteral("loopback")
                                                    : QStringLiteral("elsewhere");
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}
} // namespace

TestCertificates::TestCertificates()
{
    QFile configuration(m_folder.filePath(QStringLiteral("openssl.cnf")));
    if (!m_folder.isValid() || !configuration.open(QIODevice::WriteOnly) ||
        configuration.write(kConfiguration) < 0) {
        qFatal("cannot write the certificates' configuration");
    }
    configuration.close();
    const QStringList common{QStringLiteral("req"),      QStringLiteral("-x509"),
                             QStringLiteral("-config"),  configuration.fileName(),
                             QStringLiteral("-newkey"),  QStringLiteral("ec"),
                             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                             QStringLiteral("-nodes"),   QStringLiteral("-days"),
                             QStringLiteral("2")};
    run(common + QStringList{QStringLiteral("-extensions"), QStringLiteral("authority"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Lumo test authority"),
                             QStringLiteral("-keyout"), m_folder.filePath(QStringLiteral("authority.key")),
                             QStringLiteral("-out"), authorityFile()});
    for (const Host host : {Host::loopback, Host::elsewhere}) {
        const QString name = nameOf(host);
        run(common + QStringList{QStringLiteral("-extensions"), name, QStringLiteral("-subj"),
                                 QStringLiteral("/CN=") + name, QStringLiteral("-CA"), authorityFile(),
                                 QStringLiteral("-CAkey"), m_folder.filePath(QStringLiteral("authority.key")),
                                 QStringLiteral("-keyout"), keyFile(host), QStringLiteral("-out"),
                                 certificateFile(host)});
    }
}

QString TestCertificates::certificateFile(Host host) const
{
    return m_folder.filePath(nameOf(host) + QStringLiteral(".pem"));
}

QString TestCertificates::keyFile(Host host) const
{
    return m_folder.filePath(nameOf(host) + QStringLiteral(".key"));
}

QSslConfiguration TestCertificates::serverConfiguration(Host host) const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(contents(certificateFile(host))));
    configuration.setPrivateKey(QSslKey(contents(keyFile(host)), QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void TestCertificates::run(const QStringList& arguments) const
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A key and a certificate take milliseconds; the limit only stops a hung tool from hanging the test.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qFatal("openssl failed: %s", openssl.readAll().constData());
    }
}
