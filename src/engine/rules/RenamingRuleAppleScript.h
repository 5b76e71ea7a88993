#pragma once

#include "engine/RenamingRule.h"
#include "platform/applescript/AppleScript.h"
#include "platform/applescript/ScriptHeader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quillon {

namespace applescript {
class PreparedScript;
}

// Runs the user's script once per item, after a header of variables that
// describe the item; the script's text result is the new name. The status
// of the last run is kept in the three "no_observe_" options.
class RenamingRuleAppleScript : public RenamingRule
{
public:
    enum Option : int {
        AppleScriptCode,
        CheckImage,
        LastErrorStatus,
        LastErrorString,
    };

    // Names of the status images; the windows map them to pictures.
    static inline const QString kImageOK = QStringLiteral("AppleScriptOK");
    static inline const QString kImageError = QStringLiteral("AppleScriptError");

    RenamingRuleAppleScript();
    ~RenamingRuleAppleScript() override;

    QString className() const override { return QStringLiteral("RenamingRuleAppleScript"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return false; }
    void prepareForPass(const FileList &files) override;
    void finishPass() override;

    QString appleScriptCode() const { return textAt(AppleScriptCode); }
    void setAppleScriptCode(const QString &code) { setOptionAt(AppleScriptCode, code); }
    // -1 never run since creation or loading, 0 last run succeeded, 1 it failed.
    qint64 lastErrorStatus() const { return integerAt(LastErrorStatus); }
    QString lastErrorString() const { return textAt(LastErrorString); }
    QString checkImageName() const { return textAt(CheckImage); }

    static QString defaultCode();
    // The whole text the runner is given for one item: its header, the code
    // and the line that returns ruleResult.
    QString scriptText(const QString &name, const File &file, const FileList &files) const;
    // The `set` lines of the variables that describe one item.
    static applescript::ScriptHeader header(const QString &name, const File &file, const FileList &files);

    // A script that runs out of its step, depth or memory budget this many
    // times in one pass is not run again in that pass (the names stay as they
    // are), so that an endless loop typed in the editor cannot hold the
    // window for every listed item.
    static constexpr int kBudgetFailuresPerPass = 3;

    // The runner's budgets for each run; the pass's cancel flag is added to
    // them. In a pass the runs also share one CPU time budget, on every
    // thread (maxSharedCpuTime): once it is used up, the run under way stops
    // and the items left fail without a run, so that a slow script holds the
    // window for one budget, not for one budget per item.
    void setScriptLimits(const applescript::ScriptLimits &limits) { limits_ = limits; }

private:
    // Writes the status of one run; safe on several threads at once. A
    // failed run's text is `description` when given, else made from it.
    void recordRun(qsizetype index, const applescript::ScriptOutcome &outcome, const QString *description = nullptr);
    bool passTimeIsUp() const;
    applescript::ScriptFailure passLimitFailure() const;

    applescript::ScriptLimits limits_;
    // The code compiled for the pass under way.
    std::unique_ptr<const applescript::PreparedScript> prepared_;
    std::atomic<int> budgetFailures_{0};
    std::atomic<std::int64_t> passCpuNs_{0};   // CPU time the runs of this pass used together
    // What the items left answer once the pass's time is up; made when the pass starts.
    applescript::ScriptOutcome passLimitOutcome_;
    QString passLimitDescription_;
    std::atomic<bool> inPass_{false};
    // Guards the three status options and the indices below while a pass
    // runs the script on several threads.
    std::mutex statusMutex_;
    qsizetype lastRunIndex_ = -1;
    qsizetype lastFailureIndex_ = -1;
};

} // namespace quillon
