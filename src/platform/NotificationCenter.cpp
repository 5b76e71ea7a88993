/*
 * A process-wide registry of named callbacks, all guarded by one mutex. addObserver appends an
 * entry with a fresh id, the remove calls filter the list, and post either delivers at once or
 * queues delivery onto the application object's thread. Delivery copies the matching handlers
 * under the lock and then calls them with the lock released. Before each call it checks the id
 * again, so an observer removed by an earlier handler, or whose owner was destroyed, is skipped.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace quillon {

NotificationCenter &NotificationCenter::defaultCenter()
{
    // A function-local static, created on first use; C++ makes that first initialisation
    // thread-safe.
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString &name, QObject *owner,
                                                               Handler handler)
{
    QMutexLocker lock(&mutex_);
    Observer observer;
    // Ids start at 1 and only increase, so removeObserver with a stale id cannot hit a newer
    // observer.
    observer.id = nextId_++;
    observer.name = name;
    observer.owner = owner;
    // Keeps an observer added without an owner apart from one whose QPointer has gone null because
    // the owner was destroyed.
    observer.hasOwner = owner != nullptr;
    observer.handler = std::move(handler);
    observers_.append(std::move(observer));
    return observers_.last().id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    QMutexLocker lock(&mutex_);
    observers_.removeIf([id](const Observer &o) { return o.id == id; });
}

void NotificationCenter::removeObserversFor(const QObject *owner)
{
    QMutexLocker lock(&mutex_);
    observers_.removeIf([owner](const Observer &o) { return o.hasOwner && o.owner == owner; });
}

int NotificationCenter::observerCount(const QString &name) const
{
    QMutexLocker lock(&mutex_);
    int count = 0;
    for (const Observer &o : observers_) {
        // Entries whose owner is gone are not counted, even though only deliver purges them.
        if (o.name == name && (!o.hasOwner || o.owner))
            ++count;
    }
    return count;
}

void NotificationCenter::post(const QString &name, QObject *object)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, or when already on its thread, the handlers run synchronously
    // inside post.
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(name, object);
        return;
    }
    // The QPointer reads null if the object is destroyed before the queued call runs; hadObject
    // tells that case apart from a post that carried no object.
    QPointer<QObject> guarded(object);
    const bool hadObject = object != nullptr;
    QMetaObject::invokeMethod(app, [this, name, guarded, hadObject] {
        // An object that went away while the post was queued is not delivered.
        if (hadObject && !guarded)
            return;
        deliver(name, guarded.data());
    }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const QString &name, QObject *object)
{
    // Handlers are copied out so that they run without the mutex held, since a handler that adds
    // or removes observers takes the same non-recursive mutex.
    QList<std::pair<ObserverId, Handler>> targets;
    {
        QMutexLocker lock(&mutex_);
        // Observers whose owner was destroyed are dropped here, before any matching is done.
        observers_.removeIf([](const Observer &o) { return o.hasOwner && !o.owner; });
        for (const Observer &o : observers_) {
            if (o.name == name)
                targets.append({o.id, o.handler});
        }
    }
    // Calls go in the order of observers_, which is the order of addition.
    for (const auto &[id, handler] : targets) {
        // An earlier observer may have removed this one.
        bool stillThere = false;
        {
            QMutexLocker lock(&mutex_);
            for (const Observer &o : observers_) {
                if (o.id == id && (!o.hasOwner || o.owner)) {
                    stillThere = true;
                    break;
                }
            }
        }
        if (stillThere)
            handler(object);
    }
}

} // namespace quillon
