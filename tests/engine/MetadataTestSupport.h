#pragma once

#include "engine/metadata/MediaInfoHelperPool.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <chrono>

namespace quillon::test {

// A media file committed under tests/engine/fixtures.
inline QString mediaFixture(const char *name)
{
    return QStringLiteral(QUILLON_SOURCE_DIR "/tests/engine/fixtures/") + QLatin1String(name);
}

// A file that makes the media library hang or allocate without bound
// (../shared/fixtures/hostile-media beside the checkout); empty when absent.
inline QString hostileMediaFixture(const char *name)
{
    const QString path = QStringLiteral(QUILLON_SOURCE_DIR "/../shared/fixtures/hostile-media/") + QLatin1String(name);
    return QFileInfo::exists(path) ? path : QString();
}

// Gives the program's media helpers other limits while it lives.
class ScopedMediaHelperLimits
{
public:
    explicit ScopedMediaHelperLimits(std::chrono::milliseconds wallTime, int cpuSeconds, int memoryMegabytes = 512)
        : saved_(MediaInfoHelperPool::shared().limits())
    {
        MediaInfoHelperPool::shared().setLimits({wallTime, cpuSeconds, memoryMegabytes});
    }
    ~ScopedMediaHelperLimits() { MediaInfoHelperPool::shared().setLimits(saved_); }
    ScopedMediaHelperLimits(const ScopedMediaHelperLimits &) = delete;
    ScopedMediaHelperLimits &operator=(const ScopedMediaHelperLimits &) = delete;

private:
    MediaInfoHelperLimits saved_;
};

// In-memory user defaults holding only the registered values.
inline void useRegisteredDefaults()
{
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().reset();
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
}

} // namespace quillon::test
