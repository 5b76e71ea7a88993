#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quillon::testing {

// A temporary folder with helpers to lay out files and folders in it.
class TempTree
{
public:
    TempTree();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString path(const QString &relative) const;

    // Creates an empty file (and its folders); answers its full path.
    QString file(const QString &relative, const QByteArray &contents = {});
    QString folder(const QString &relative);
    QString symlink(const QString &relative, const QString &target);

private:
    QTemporaryDir dir_;
};

} // namespace quillon::testing
