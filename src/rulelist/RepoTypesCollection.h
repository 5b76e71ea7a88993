#pragma once

#include "rulelist/RepoType.h"

#include <QList>

#include <optional>

namespace quillon {

// The rule kinds the palette offers, in palette order; one per process.
class RepoTypesCollection
{
public:
    static RepoTypesCollection &sharedManager();

    // A copy of the catalogue.
    QList<RepoType> repoTypesCollection() const { return repoTypesArray_; }
    const QList<RepoType> &repoTypesArray() const { return repoTypesArray_; }
    // The first entry whose repoId equals `repoId` exactly (case counts).
    std::optional<RepoType> repoTypeByRepoId(const QString &repoId) const;

private:
    RepoTypesCollection();
    QList<RepoType> repoTypesArray_;
};

} // namespace quillon
