#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quillon {

// Application-wide notifications with plain string names. Observers are
// called on the main thread, in the order they were added; posting from
// another thread queues the notification to the main thread.
class NotificationCenter
{
public:
    using Handler = std::function<void(QObject *object)>;
    using ObserverId = quint64;

    static NotificationCenter &defaultCenter();

    // The observer stays until removed; when `owner` is given it is also
    // dropped once the owner is destroyed, and never called after that.
    ObserverId addObserver(const QString &name, QObject *owner, Handler handler);
    void removeObserver(ObserverId id);
    // Drops every observer owned by `owner`.
    void removeObserversFor(const QObject *owner);

    // Calls the observers of `name` with `object`; on the main thread at
    // once, from any other thread through the main event loop.
    void post(const QString &name, QObject *object = nullptr);

    int observerCount(const QString &name) const;

private:
    NotificationCenter() = default;
    void deliver(const QString &name, QObject *object);

    struct Observer {
        ObserverId id = 0;
        QString name;
        QPointer<QObject> owner;
        bool hasOwner = false;
        Handler handler;
    };

    mutable QMutex mutex_;
    QList<Observer> observers_;
    ObserverId nextId_ = 1;
};

namespace notifications {
inline constexpr char kUserInteractionDisabled[] = "notificationUserInteractionDisabled";
inline constexpr char kUserInteractionEnabled[] = "notificationUserInteractionEnabled";
inline constexpr char kTableViewDeleteKey[] = "notificationTableViewDeleteKey";
} // namespace notifications

} // namespace quillon
