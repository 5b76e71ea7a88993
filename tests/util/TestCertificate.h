/*
 * Makes a throwaway EC certificate and key by running the openssl tool, then loads them into Qt
 * types for a local TLS server. ScopedTrustedCertificate lets a test trust that certificate
 * process-wide for a scope by swapping Qt's default TLS configuration and putting it back
 * afterwards.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <optional>

// A self-signed certificate for 127.0.0.1, made with openssl when the test
// starts; trusted only where a test adds it to its own configuration.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    static std::optional<TestCertificate> make()
    {
        QTemporaryDir dir;
        if (!dir.isValid())
            return std::nullopt;
        const QString keyPath = dir.filePath("key.pem");
        const QString certPath = dir.filePath("cert.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // If openssl cannot start, waitForFinished returns false, so that case also gives no
        // certificate.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return std::nullopt;
        QFile certFile(certPath), keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The key is read as Ec to match the key type asked of openssl; both are read here because
        // the temporary folder and its files are removed when this returns.
        TestCertificate out{QSslCertificate(&certFile, QSsl::Pem), QSslKey(&keyFile, QSsl::Ec, QSsl::Pem)};
        if (out.certificate.isNull() || out.key.isNull())
            return std::nullopt;
        return out;
    }

    // What the local server presents.
    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }
};

// Trusts the certificate in this test process's default TLS configuration
// while it lives.
class ScopedTrustedCertificate
{
public:
    explicit ScopedTrustedCertificate(const QSslCertificate &certificate)
        : saved_(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = saved_;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    // Puts back the saved configuration, which also undoes any other change made to the default
    // meanwhile.
    ~ScopedTrustedCertificate() { QSslConfiguration::setDefaultConfiguration(saved_); }

private:
    QSslConfiguration saved_;
};
