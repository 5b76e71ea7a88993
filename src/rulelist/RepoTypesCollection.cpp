/*
 * Holds the process-wide list of the rule kinds the palette offers, built once on first use from a
 * fixed table. Each entry's repoId also serves as its icon name. Lookups scan the list in table
 * order.
 */
#include "rulelist/RepoTypesCollection.h"

namespace quillon {

RepoTypesCollection &RepoTypesCollection::sharedManager()
{
    // A function-local static is built on the first call, and C++ makes that initialisation happen
    // exactly once.
    static RepoTypesCollection collection;
    return collection;
}

RepoTypesCollection::RepoTypesCollection()
{
    const std::pair<const char *, const char *> kinds[] = {
        {"AddSequence", "Add Sequence"},
        {"AddText", "Add Text"},
        {"ConvertCase", "Convert Case"},
        {"FixSpaces", "Fix Spaces"},
        {"MoveText", "Move Text"},
        {"RemoveRange", "Remove Range"},
        {"RemoveText", "Remove Text"},
        {"ReplaceText", "Replace Text"},
        {"StripCharacters", "Strip Characters"},
        {"Translit", "Translit"},
        {"RegEx", "RegEx (*)"},
        {"AppleScript", "AppleScript (**)"},
    };
    for (const auto &[repoId, name] : kinds) {
        const QString id = QString::fromLatin1(repoId);
        // The id is passed twice: once as the repoId and once as the icon name.
        repoTypesArray_.append(RepoType(id, QString::fromLatin1(name), id));
    }
}

std::optional<RepoType> RepoTypesCollection::repoTypeByRepoId(const QString &repoId) const
{
    for (const RepoType &type : repoTypesArray_) {
        // The first match in table order is returned; a miss gives nullopt.
        if (type.repoId() == repoId)
            return type;
    }
    return std::nullopt;
}

} // namespace quillon
