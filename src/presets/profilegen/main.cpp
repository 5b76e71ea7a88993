// Writes the profile files of one shipped set from its source:
//   quillon-profilegen <source.json> <set folder>
// The folder is created when missing; a profile file already there is an
// error, so that two profiles can never write one file.
#include "presets/profilegen/ProfileSource.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace quillon;

namespace {

int failWith(const QString &message)
{
    std::fprintf(stderr, "quillon-profilegen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The description's font is the one the program would archive.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return failWith(u"usage: quillon-profilegen <source.json> <set folder>"_qs);

    QString error;
    const std::optional<ProfileSource> source = ProfileSource::readFromFile(args[1], &error);
    if (!source)
        return failWith(error);
    const QDir folder(args[2]);
    if (!QDir().mkpath(folder.path()))
        return failWith(u"cannot create "_qs + folder.path());

    for (const ProfileSourceEntry &entry : source->profiles()) {
        const QString path = folder.filePath(source->fileName(entry));
        const QByteArray bytes = source->archiveData(entry);
        if (bytes.isEmpty())
            return failWith(u"cannot archive "_qs + entry.name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failWith(u"cannot write "_qs + path + u": "_qs + file.errorString());
        if (file.write(bytes) != bytes.size() || !file.flush())
            return failWith(u"cannot write "_qs + path + u": "_qs + file.errorString());
    }
    return 0;
}
