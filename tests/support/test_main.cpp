// Common main for every test binary: pins the environment the tests rely on
// and creates the Qt application object before any test runs.
#include "engine/metadata/MediaInfoHelperPool.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QtGlobal>
#include <clocale>
#include <cstdlib>

#ifdef QUILLON_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");
    // libmediainfo and path encoding need a UTF-8 character type.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
    // Keeps settings and data folders away from the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
#ifdef QUILLON_MEDIAINFO_HELPER
    quillon::MediaInfoHelperPool::shared().setHelperPath(QStringLiteral(QUILLON_MEDIAINFO_HELPER));
#endif

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Quillon"));
    return RUN_ALL_TESTS();
}
