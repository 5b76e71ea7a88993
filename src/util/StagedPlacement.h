#pragma once

#include <QByteArray>

#include <functional>

namespace quillon {

struct NoReplaceMoveCalls;

// Stand-ins for tests: a file system without an atomic exchange, and
// another process acting between the two renames that replace it; with
// `moveCalls`, one without the no-replace flag whose calls they are.
struct StagedPlacementHooks
{
    bool withoutExchange = false;
    std::function<void()> afterOldMovedAside;
    const NoReplaceMoveCalls *moveCalls = nullptr;
};

// Puts a finished copy, "new" inside a staging folder beside the
// destination, at its name. The staging folder may be removed afterwards
// unless `oldItemKept` says the replaced item is still in it as "old".
class StagedPlacement
{
public:
    static constexpr const char *kNewName = "new";
    static constexpr const char *kOldName = "old";

    struct Result
    {
        int error = 0;          // 0: the copy is at the name
        int rollBackError = 0;  // set together with oldItemKept
        bool oldItemKept = false;
    };

    // With `replace`, the item at `name` is swapped out (into the staging
    // folder, where the caller deletes it); without it, the copy only
    // takes a free name.
    static Result place(int stagingFd, int parentFd, const QByteArray &name, bool replace);

    static void setHooksForTesting(const StagedPlacementHooks *hooks);
};

} // namespace quillon
