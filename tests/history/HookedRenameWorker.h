#pragma once

#include "history/RenameWorker.h"

#include <QSemaphore>

#include <atomic>
#include <functional>

namespace quillon::testing {

// A rename worker that calls a hook before each real move (1 for the first
// move of the batch): to set a cancel flag while an item is moved, or to
// hold the batch inside a move until the test lets it go on.
class HookedRenameWorker : public RenameWorker
{
public:
    using RenameWorker::RenameWorker;
    std::function<void(int move, const QString &from, const QString &to)> beforeMove;
    std::atomic<int> moves{0};

protected:
    int moveItem(const QString &from, const QString &to) override
    {
        const int move = ++moves;
        if (beforeMove)
            beforeMove(move, from, to);
        return RenameWorker::moveItem(from, to);
    }
};

// Holds a worker inside a chosen move: `entered` is released when the move
// starts, and the move goes on once `proceed` is released.
struct MoveGate
{
    QSemaphore entered;
    QSemaphore proceed;

    std::function<void(int, const QString &, const QString &)> at(int chosenMove)
    {
        return [this, chosenMove](int move, const QString &, const QString &) {
            if (move != chosenMove)
                return;
            entered.release();
            proceed.acquire();
        };
    }
};

} // namespace quillon::testing
