#pragma once

#include <QString>

namespace quillon {

// One rule kind of the palette: its identifier (the rule class name less
// "RenamingRule"), its display name and its icon's name.
class RepoType
{
public:
    RepoType(QString repoId, QString name, QString iconUrl)
        : repoId_(std::move(repoId)), name_(std::move(name)), iconUrl_(std::move(iconUrl))
    {
    }

    const QString &repoId() const { return repoId_; }
    const QString &name() const { return name_; }
    const QString &iconUrl() const { return iconUrl_; }

private:
    QString repoId_;
    QString name_;
    QString iconUrl_;
};

} // namespace quillon
