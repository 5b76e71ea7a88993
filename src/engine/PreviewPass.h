#pragma once

#include "engine/File.h"
#include "engine/RenamingRule.h"

#include <QString>

#include <atomic>
#include <chrono>

namespace quillon {

// One full pass of the live preview: every enabled rule, in list order, on
// every listed item. Writes each item's destinationPath, lastRuleResults and
// renamingState, removes from `files` the items whose path is gone, and
// answers the number of items in a skip state (totalRenamingErrors). The
// rules are applied on the program's worker threads once the list is long
// enough; the outcome is the same as on one thread.
class PreviewPass
{
public:
    static inline const QString kEmptyName = QStringLiteral("<Empty>");
    // Items per slice when a pass works on several threads; slices of costly
    // items hold fewer.
    static constexpr qsizetype kMinItemsPerSlice = 128;

    // Work that the rest of the list must hold (estimated from the items done
    // so far, or from its length alone on a long list) before a pass shares
    // it with every thread the pool allows; less stays on the calling
    // thread. 0 shares every list.
    static constexpr std::chrono::milliseconds kMinWorkForThreads{4};
    static void setMinWorkForThreads(std::chrono::nanoseconds work);
    // The clock the pass times its items by; nullptr restores the steady clock.
    static void setClockForTesting(std::chrono::nanoseconds (*now)());

    // A set `cancel` flag stops the pass early: the items it did not finish
    // keep what they had, nothing is removed, and the answer is 0. The flag
    // reaches the rules, so that a long script stops inside its run.
    static qint64 run(FileList &files, const RuleList &rules, const std::atomic<bool> *cancel = nullptr);
    // As run(), with the replacement text given instead of read from the user defaults.
    static qint64 run(FileList &files, const RuleList &rules, const QString &replaceInvalidCharsWith,
                      const std::atomic<bool> *cancel = nullptr);

    // The rules applied to one name (step by step, extensions set aside where a
    // rule asks); appends every intermediate result to `results`.
    static QString applyRules(const QString &name, const File &file, const FileList &files,
                              const RuleList &enabledRules, QStringList &results);
};

} // namespace quillon
