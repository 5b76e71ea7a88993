#pragma once

#include "platform/applescript/AppleScript.h"
#include "platform/applescript/ScriptHeader.h"

#include <memory>

namespace quillon::applescript {

// A script text made of a header of `set` lines and a fixed body, compiled
// once: each run takes the values of its own header and gives exactly what
// compileAndRun gives for that header's text followed by the body (results,
// error texts, and error ranges as positions in that whole text).
class PreparedScript
{
public:
    // `sample` gives the header's variables and the kinds of their values.
    // Compiling answers to `limits` as a run's does, and its time is added
    // to their shared total.
    PreparedScript(const ScriptHeader &sample, const QString &body, const ScriptLimits &limits = {});
    ~PreparedScript();
    PreparedScript(const PreparedScript &) = delete;
    PreparedScript &operator=(const PreparedScript &) = delete;

    // Safe on several threads at once. A header of another shape than the
    // sample's is compiled with the body as one text.
    ScriptOutcome run(const ScriptHeader &header, const ScriptLimits &limits = {}) const;
    // Whether runs of the sample's shape skip compiling; false when the
    // sample's text did not compile to its lines (every run then compiles).
    bool compiledOnce() const { return compiled_ != nullptr; }

private:
    struct Compiled;
    std::unique_ptr<const Compiled> compiled_;
    QString body_;
};

} // namespace quillon::applescript
