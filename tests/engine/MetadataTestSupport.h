#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>
#include <QString>

namespace quillon::test {

// A media file committed under tests/engine/fixtures.
inline QString mediaFixture(const char *name)
{
    return QStringLiteral(QUILLON_SOURCE_DIR "/tests/engine/fixtures/") + QLatin1String(name);
}

// In-memory user defaults holding only the registered values.
inline void useRegisteredDefaults()
{
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().reset();
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
}

} // namespace quillon::test
