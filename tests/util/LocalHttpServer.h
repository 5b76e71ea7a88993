#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

// Hands out sockets that start the server side of a TLS handshake at once,
// to be finished with the blocking waits.
class LocalTlsServer : public QTcpServer
{
public:
    explicit LocalTlsServer(QSslConfiguration configuration) : configuration_(std::move(configuration)) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(configuration_);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    QSslConfiguration configuration_;
};

// An HTTP server on 127.0.0.1 in a thread of its own. It takes `requests`
// connections one after the other, records each raw request (a POST or a
// GET) and answers with the status and body, or, when silent, reads and
// never answers. With a TLS configuration (certificate and key) it speaks
// HTTPS; a connection whose handshake fails is recorded as an empty request.
class LocalHttpServer
{
public:
    // Writes the answer to a request on the server's thread; `stop` turns
    // true when the server goes away.
    using Answer = std::function<void(QTcpSocket &socket, const std::atomic<bool> &stop)>;

    LocalHttpServer(int status, QByteArray body, bool silent = false, int requests = 1,
                    std::optional<QSslConfiguration> tls = std::nullopt)
        : LocalHttpServer(fixedAnswer(status, std::move(body), silent), requests, std::move(tls))
    {
    }

    explicit LocalHttpServer(Answer answer, int requests = 1, std::optional<QSslConfiguration> tls = std::nullopt)
        : tls_(tls.has_value())
    {
        std::promise<quint16> port;
        std::future<quint16> ready = port.get_future();
        thread_ = std::thread([this, answer = std::move(answer), requests, tls, port = std::move(port)]() mutable {
            std::unique_ptr<QTcpServer> server;
            if (tls) {
                server = std::make_unique<LocalTlsServer>(*tls);
            } else {
                server = std::make_unique<QTcpServer>();
            }
            server->listen(QHostAddress::LocalHost, 0);
            port.set_value(server->serverPort());
            for (int i = 0; i < requests && !stop_; ++i) {
                // One wake-up may accept several connections at once.
                while (!stop_ && !server->hasPendingConnections() && !server->waitForNewConnection(50)) {
                }
                QTcpSocket *socket = server->nextPendingConnection();
                if (!socket)
                    break;
                auto *secure = qobject_cast<QSslSocket *>(socket);
                if (!secure || secure->isEncrypted() || secure->waitForEncrypted(5000)) {
                    serve(socket, answer);
                } else {
                    QMutexLocker lock(&mutex_);
                    requests_.append(QByteArray());
                }
                delete socket;
            }
        });
        port_ = ready.get();
    }

    // The status line and headers of an answer with `body`; `length` is the
    // Content-Length stated (none when negative).
    static QByteArray head(int status, qint64 length, const QByteArray &extraHeaders = {})
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        if (length >= 0)
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        return head + extraHeaders + "Connection: close\r\nX-Test: yes\r\n\r\n";
    }

    // An answer that redirects to `location`.
    static Answer redirectTo(const QString &location, int status = 302)
    {
        return [status, location = location.toUtf8()](QTcpSocket &socket, const std::atomic<bool> &) {
            socket.write(head(status, 0, "Location: " + location + "\r\n"));
        };
    }

    ~LocalHttpServer()
    {
        stop_ = true;
        thread_.join();
    }

    quint16 port() const { return port_; }
    QString url(const QString &path = QString()) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(tls_ ? "https" : "http").arg(port_).arg(path);
    }

    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

    // Splits a raw request into its header block and body.
    static QByteArray headerBlock(const QByteArray &raw) { return raw.left(raw.indexOf("\r\n\r\n")); }
    static QByteArray body(const QByteArray &raw) { return raw.mid(raw.indexOf("\r\n\r\n") + 4); }
    static QByteArray header(const QByteArray &raw, const QByteArray &name)
    {
        for (const QByteArray &line : headerBlock(raw).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith(name.toLower() + ":"))
                return trimmed.mid(name.size() + 1).trimmed();
        }
        return {};
    }

private:
    static Answer fixedAnswer(int status, QByteArray body, bool silent)
    {
        return [status, body = std::move(body), silent](QTcpSocket &socket, const std::atomic<bool> &stop) {
            if (!silent) {
                socket.write(head(status, body.size()) + body);
                return;
            }
            while (!stop && socket.state() == QAbstractSocket::ConnectedState)
                socket.waitForReadyRead(50);
        };
    }

    void serve(QTcpSocket *socket, const Answer &answer)
    {
        QByteArray raw;
        qsizetype expected = -1;
        while (!stop_ && socket->state() == QAbstractSocket::ConnectedState) {
            if (expected >= 0 && raw.size() >= expected)
                break;
            if (!socket->waitForReadyRead(50))
                continue;
            raw += socket->readAll();
            const qsizetype end = raw.indexOf("\r\n\r\n");
            if (end >= 0 && expected < 0)
                expected = end + 4 + header(raw, "Content-Length").toLongLong();
        }
        {
            QMutexLocker lock(&mutex_);
            requests_.append(raw);
        }
        answer(*socket, stop_);
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->waitForBytesWritten(2000);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(2000);
    }

    std::thread thread_;
    bool tls_ = false;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QList<QByteArray> requests_;
};
