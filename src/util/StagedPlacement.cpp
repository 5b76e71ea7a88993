#include "util/StagedPlacement.h"

#include "util/NoReplaceMove.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace quillon {

namespace {

std::atomic<const StagedPlacementHooks *> testHooks{nullptr};

int move(int fromDir, const char *from, int toDir, const QByteArray &to, const StagedPlacementHooks *hooks)
{
    if (hooks && hooks->moveCalls)
        return moveNoReplaceWithoutFlagAt(fromDir, from, toDir, to, *hooks->moveCalls);
    return moveNoReplaceAt(fromDir, from, toDir, to);
}

} // namespace

void StagedPlacement::setHooksForTesting(const StagedPlacementHooks *hooks)
{
    testHooks = hooks;
}

StagedPlacement::Result StagedPlacement::place(int stagingFd, int parentFd, const QByteArray &name, bool replace)
{
    const StagedPlacementHooks *hooks = testHooks;
    if (!replace)
        return {move(stagingFd, kNewName, parentFd, name, hooks)};

    if (!hooks || !hooks->withoutExchange) {
        // The old item takes the copy's place in the staging folder.
        if (::renameat2(stagingFd, kNewName, parentFd, name.constData(), RENAME_EXCHANGE) == 0)
            return {};
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return {errno};
    }

    // No atomic exchange here: the old item goes aside into the staging
    // folder, then the copy takes the free name. Neither move replaces what
    // someone else may put at the name in between, and neither is a plain
    // rename, which on some file systems empties a folder. When the copy
    // cannot go in and the old item cannot go back, the old item stays in
    // the staging folder for the caller to report.
    if (const int error = move(parentFd, name.constData(), stagingFd, kOldName, hooks))
        return {error};
    if (hooks && hooks->afterOldMovedAside)
        hooks->afterOldMovedAside();
    const int error = move(stagingFd, kNewName, parentFd, name, hooks);
    if (error == 0)
        return {};
    if (const int rollBackError = move(stagingFd, kOldName, parentFd, name, hooks))
        return {error, rollBackError, true};
    return {error};
}

} // namespace quillon
