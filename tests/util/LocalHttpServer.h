#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>
#include <thread>

// An HTTP server on 127.0.0.1 in a thread of its own. It takes `requests`
// connections one after the other, records each raw request and answers with
// the status and body, or, when silent, reads and never answers.
class LocalHttpServer
{
public:
    LocalHttpServer(int status, QByteArray body, bool silent = false, int requests = 1)
    {
        std::promise<quint16> port;
        std::future<quint16> ready = port.get_future();
        thread_ = std::thread([this, status, body, silent, requests, port = std::move(port)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port.set_value(server.serverPort());
            for (int i = 0; i < requests && !stop_; ++i) {
                while (!stop_ && !server.waitForNewConnection(50)) {
                }
                QTcpSocket *socket = server.nextPendingConnection();
                if (!socket)
                    break;
                serve(socket, status, body, silent);
                delete socket;
            }
        });
        port_ = ready.get();
    }

    ~LocalHttpServer()
    {
        stop_ = true;
        thread_.join();
    }

    quint16 port() const { return port_; }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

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
    void serve(QTcpSocket *socket, int status, const QByteArray &body, bool silent)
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
        if (silent) {
            while (!stop_ && socket->state() == QAbstractSocket::ConnectedState)
                socket->waitForReadyRead(50);
            return;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\nX-Test: yes\r\n\r\n" + body);
        socket->waitForBytesWritten(2000);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(2000);
    }

    std::thread thread_;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QList<QByteArray> requests_;
};
