/*
 * Records the text of each Qt log message into a list by installing a process-wide message handler
 * on construction and restoring the previous one on destruction; a static pointer links the free
 * handler function to the live capture.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the log lines written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        instance() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    static LogCapture *&instance()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // When no capture is alive the message is dropped; while one is, the previous handler is
        // not called.
        if (LogCapture *self = instance()) {
            QMutexLocker lock(&self->mutex_);
            self->lines_.append(message);
        }
    }

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
