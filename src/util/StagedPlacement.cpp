#include "util/StagedPlacement.h"

#include "util/NoReplaceMove.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace quillon {

namespace {

std::atomic<const StagedPlacementHooks *> testHooks{nullptr};

} // namespace

void StagedPlacement::setHooksForTesting(const StagedPlacementHooks *hooks)
{
    testHooks = hooks;
}

StagedPlacement::Result StagedPlacement::place(int stagingFd, int parentFd, const QByteArray &name, bool replace)
{
    const StagedPlacementHooks *hooks = testHooks;
    if (!replace)
        return {moveNoReplaceAt(stagingFd, kNewName, parentFd, name)};

    if (!hooks || !hooks->withoutExchange) {
        // The old item takes the copy's place in the staging folder.
        if (::renameat2(stagingFd, kNewName, parentFd, name.constData(), RENAME_EXCHANGE) == 0)
            return {};
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return {errno};
    }

    // No atomic exchange here: the old item goes aside into the staging
    // folder, then the copy takes the free name. Neither move replaces what
    // someone else may put at the name in between; when the copy cannot go
    // in and the old item cannot go back, the old item stays in the staging
    // folder for the caller to report.
    if (::renameat(parentFd, name.constData(), stagingFd, kOldName) != 0)
        return {errno};
    if (hooks && hooks->afterOldMovedAside)
        hooks->afterOldMovedAside();
    const int error = moveNoReplaceAt(stagingFd, kNewName, parentFd, name);
    if (error == 0)
        return {};
    if (const int rollBackError = moveNoReplaceAt(stagingFd, kOldName, parentFd, name))
        return {error, rollBackError, true};
    return {error};
}

} // namespace quillon
