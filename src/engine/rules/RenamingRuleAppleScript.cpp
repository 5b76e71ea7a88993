/*
 * Runs a user AppleScript for each item to produce its new name. Each run's text is a header of
 * variables describing the item and its names, then the user's code, then a trailer that returns
 * ruleResult. Between prepareForPass and finishPass the code is compiled once, and each item runs
 * it with its own header while sharing one CPU-time counter and a failure budget. Outside a pass
 * each call compiles and runs the full text. recordRun keeps the status options (error number,
 * message and image) in step with the outcomes under statusMutex_.
 */
#include "engine/rules/RenamingRuleAppleScript.h"

#include "platform/PathUtil.h"
#include "platform/applescript/AppleScript.h"
#include "platform/applescript/PreparedScript.h"

namespace quillon {

namespace {

// Appended after the user code so that the script's value is whatever ruleResult holds at the end.
const QString kTrailer = QStringLiteral("\nreturn ruleResult");

} // namespace

RenamingRuleAppleScript::RenamingRuleAppleScript()
{
    initOptions();
    setName(QStringLiteral("AppleScript"));
}

RenamingRuleAppleScript::~RenamingRuleAppleScript() = default;

QString RenamingRuleAppleScript::defaultCode()
{
    return QStringLiteral(
        "-- My AppleScript - by: Me\n"
        "\n"
        "-- Available variables:\n"
        "--     alteredFileName/alteredFileNameFull: processed filename till preceding rule.\n"
        "--     originalFileName/originalFileNameFull: unprocessed filename.\n"
        "--     alteredFileNameNoExt/alteredFileNameFullNoExt/originalFileNameNoExt/originalFileNameFullNoExt: unprocessed filename.\n"
        "--     alteredFileExtension/originalFileExtension: File extension only.\n"
        "--     fileIndex: location in file preview table.\n"
        "--     isFolder: true if it is a folder, false if it is a file.\n"
        "--     ruleResult: rule output string.\n");
}

const QList<RenamingRule::OptionSpec> &RenamingRuleAppleScript::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("appleScriptCode"), OptionType::Text, defaultCode()},
        {QStringLiteral("no_observe_checkImage"), OptionType::Text, kImageOK},
        {QStringLiteral("no_observe_lastErrorStatus"), OptionType::Integer, qint64(-1)},
        {QStringLiteral("no_observe_lastErrorString"), OptionType::Text, QString()},
    };
    return specs;
}

applescript::ScriptHeader RenamingRuleAppleScript::header(const QString &name, const File &file,
                                                         const FileList &files)
{
    const QString &itemPath = file.resourceUrlPath();
    // The altered full path is the item's folder joined with the name as it reaches the rule.
    const QString alteredFull = path::appendingPathComponent(path::deletingLastPathComponent(itemPath), name);
    const QString original = path::lastPathComponent(itemPath);
    applescript::ScriptHeader h;
    h.setText(QLatin1StringView("alteredFileName"), name);
    h.setText(QLatin1StringView("alteredFileNameFull"), alteredFull);
    h.setText(QLatin1StringView("originalFileName"), original);
    h.setText(QLatin1StringView("originalFileNameFull"), itemPath);
    h.setText(QLatin1StringView("alteredFileNameNoExt"), path::deletingPathExtension(name));
    h.setText(QLatin1StringView("alteredFileNameFullNoExt"), path::deletingPathExtension(alteredFull));
    h.setText(QLatin1StringView("originalFileNameNoExt"), path::deletingPathExtension(original));
    h.setText(QLatin1StringView("originalFileNameFullNoExt"), path::deletingPathExtension(itemPath));
    h.setText(QLatin1StringView("alteredFileExtension"), path::pathExtension(name));
    h.setText(QLatin1StringView("originalFileExtension"), path::pathExtension(itemPath));
    // One-based, unlike the list index.
    h.setNumber(QLatin1StringView("fileIndex"), quint64(indexOfFile(files, &file) + 1));
    h.setBoolean(QLatin1StringView("isFolder"), file.isFolder());
    // ruleResult starts out as the altered name, so code that never sets it returns the incoming
    // name.
    h.setVariable(QLatin1StringView("ruleResult"), QLatin1StringView("alteredFileName"));
    return h;
}

QString RenamingRuleAppleScript::scriptText(const QString &name, const File &file, const FileList &files) const
{
    const applescript::ScriptHeader h = header(name, file, files);
    const QString code = appleScriptCode();
    QString out;
    out.reserve(h.size() + code.size() + kTrailer.size());
    h.appendTo(out);
    out += code;
    out += kTrailer;
    return out;
}

namespace {

bool isBudgetFailure(int number)
{
    // These failure numbers count toward the per-pass budget in applyRuleWithString.
    return number == -1712 || number == -2706 || number == -108;
}

} // namespace

void RenamingRuleAppleScript::prepareForPass(const FileList &)
{
    // The counters are reset at the start of each pass, so the budget and the CPU time are counted
    // per pass.
    budgetFailures_.store(0, std::memory_order_relaxed);
    passCpuNs_.store(0, std::memory_order_relaxed);
    passLimitOutcome_.failure = passLimitFailure();
    // The pass-limit outcome and its text are built once here and shared by every item that the
    // time limit cuts off.
    passLimitDescription_ = passLimitOutcome_.failure.description();
    // Every item's text is its header and the same code: compiled once, and
    // the compiling counts as the pass's time and answers to its cancel.
    applescript::ScriptLimits limits = limits_;
    limits.sharedCpuNs = &passCpuNs_;
    limits.cancel = passCancelFlag();
    // The compiling header comes from a placeholder item at the root with an empty name and an
    // empty list; each run then supplies the real header.
    const FilePtr sample = File::fromPath(QStringLiteral("/"), false);
    prepared_ = std::make_unique<applescript::PreparedScript>(header(QString(), *sample, {}),
                                                              appleScriptCode() + kTrailer, limits);
    // The pass flag and both indices change together under the status lock, after prepared_ is in
    // place.
    std::lock_guard<std::mutex> lock(statusMutex_);
    inPass_.store(true, std::memory_order_relaxed);
    lastRunIndex_ = -1;
    lastFailureIndex_ = -1;
}

void RenamingRuleAppleScript::finishPass()
{
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        inPass_.store(false, std::memory_order_relaxed);
    }
    // Released after the flag clears; calls made after this compile the full text each time.
    prepared_.reset();
}

bool RenamingRuleAppleScript::passTimeIsUp() const
{
    // The limit counts milliseconds and the counter nanoseconds, so a 5000 ms limit trips above
    // 5,000,000,000 ns.
    return passCpuNs_.load(std::memory_order_relaxed) > std::int64_t(limits_.maxSharedCpuTime.count()) * 1000000;
}

applescript::ScriptFailure RenamingRuleAppleScript::passLimitFailure() const
{
    applescript::ScriptFailure failure;
    failure.number = -1712;
    failure.message = QStringLiteral("The script was stopped at the limit for one pass: its runs in this pass used "
                                     "%1 seconds of CPU time together, and the items left keep their names.")
                          .arg(QString::number(double(limits_.maxSharedCpuTime.count()) / 1000.0));
    failure.briefMessage = failure.message;
    return failure;
}

void RenamingRuleAppleScript::recordRun(qsizetype index, const applescript::ScriptOutcome &outcome,
                                        const QString *description)
{
    auto failureText = [&] { return description ? *description : outcome.failure.description(); };
    std::lock_guard<std::mutex> lock(statusMutex_);
    // In a pass the items run on several threads in any order; the status
    // is that of the last item in list order, as when they run one by one.
    if (inPass_.load(std::memory_order_relaxed)) {
        // In a pass the error text follows the highest-index failure, and the status follows only
        // the highest-index run. An earlier item that finishes later leaves both alone.
        if (!outcome.succeeded && index >= lastFailureIndex_) {
            lastFailureIndex_ = index;
            setOptionAt(LastErrorString, failureText());
        }
        if (index < lastRunIndex_)
            return;
        lastRunIndex_ = index;
    } else if (!outcome.succeeded) {
        setOptionAt(LastErrorString, failureText());
    }
    const qint64 status = outcome.succeeded ? 0 : 1;
    // The options are written only when the status changes, so repeated outcomes cause no writes.
    if (lastErrorStatus() != status) {
        setOptionAt(LastErrorStatus, status);
        setOptionAt(CheckImage, outcome.succeeded ? kImageOK : kImageError);
    }
}

QString RenamingRuleAppleScript::applyRuleWithString(const QString &name, const File &file, const FileList &files)
{
    // Once the budget is used up, every remaining item of the pass keeps its name without running.
    if (budgetFailures_.load(std::memory_order_relaxed) >= kBudgetFailuresPerPass)
        return name;
    const bool inPass = inPass_.load(std::memory_order_relaxed);
    // When the shared CPU time is spent, the item is recorded with the pass-limit failure and
    // keeps its name.
    if (inPass && passTimeIsUp()) {
        recordRun(indexOfFile(files, &file), passLimitOutcome_, &passLimitDescription_);
        return name;
    }
    applescript::ScriptLimits limits = limits_;
    limits.cancel = passCancelFlag();
    if (inPass)
        limits.sharedCpuNs = &passCpuNs_;
    // The compiled script is used only during a pass while it exists; otherwise the whole text is
    // compiled for this call.
    applescript::ScriptOutcome outcome = inPass && prepared_
                                             ? prepared_->run(header(name, file, files), limits)
                                             : applescript::compileAndRun(scriptText(name, file, files), limits);
    // A cancelled run says nothing about the script: the status stays.
    if (!outcome.succeeded && limits.cancel && limits.cancel->load(std::memory_order_relaxed))
        return name;
    if (!outcome.succeeded && isBudgetFailure(outcome.failure.number)) {
        // A run stopped because the pass's shared time ran out gets the pass message and is not
        // counted toward the budget.
        if (inPass && outcome.failure.number == -1712 && passTimeIsUp()) {
            // The run's own place in the script, with the pass's message.
            outcome.failure.message = outcome.failure.briefMessage = passLimitOutcome_.failure.message;
        } else {
            budgetFailures_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    recordRun(indexOfFile(files, &file), outcome);
    if (!outcome.succeeded)
        return name;
    // A successful result of any kind other than text yields an empty string.
    return outcome.kind == applescript::ResultKind::Text ? outcome.text : QString();
}

} // namespace quillon
