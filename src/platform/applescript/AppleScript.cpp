/*
 * Turns a parsed program into the outcome callers see. compileAndRun parses the source and either
 * returns a syntax failure or hands the program to runProgram. runProgram runs the interpreter and
 * folds its result, a script error or memory exhaustion into one ScriptOutcome. Texts leaving a
 * run are copied into fresh strings, since the interpreter's texts may point into the source.
 * ScriptFailure::description prints a failure in the property-list style that plistString gives.
 */
#include "platform/applescript/AppleScript.h"

#include "platform/applescript/ScriptInterpreter.h"
#include "platform/applescript/ScriptParser.h"

namespace quillon::applescript {

namespace {

// Property-list style: bare when only safe characters, else quoted.
QString plistString(const QString &s)
{
    // Empty text is never bare, so it prints as two quotes. For example "a/b.c" stays bare, while
    // "a b" is quoted, and so is -108, since '-' is outside the allowed set.
    bool bare = !s.isEmpty();
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.'
              || u == '$' || u == '/' || u == ':')) {
            bare = false;
            break;
        }
    }
    if (bare)
        return s;
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c; break;
        }
    }
    out += QLatin1Char('"');
    return out;
}

ResultKind resultKind(const Value &v)
{
    switch (v.kind) {
    case ValueKind::NoValue: return ResultKind::NoValue;
    case ValueKind::Missing: return ResultKind::MissingValue;
    case ValueKind::Boolean: return ResultKind::Boolean;
    case ValueKind::Integer: return ResultKind::Integer;
    case ValueKind::Real: return ResultKind::Real;
    case ValueKind::Text: return ResultKind::Text;
    case ValueKind::List: return ResultKind::List;
    case ValueKind::Class: return ResultKind::Class;
    case ValueKind::Script: return ResultKind::Script;
    }
    // Reached only for a kind value outside the listed enumerators.
    return ResultKind::NoValue;
}

} // namespace

QString ScriptFailure::description() const
{
    QString out = QStringLiteral("{\n");
    out += QStringLiteral("    ErrorBriefMessage = %1;\n").arg(plistString(briefMessage));
    out += QStringLiteral("    ErrorMessage = %1;\n").arg(plistString(message));
    // The number goes through plistString too: 42 prints bare, -2741 inside quotes.
    out += QStringLiteral("    ErrorNumber = %1;\n").arg(plistString(QString::number(number)));
    // Braces, comma and space force quotes: start 12, length 3 prints as "{12, 3}" with its
    // quotes.
    out += QStringLiteral("    ErrorRange = %1;\n").arg(plistString(QStringLiteral("{%1, %2}").arg(rangeStart).arg(rangeLength)));
    out += QLatin1Char('}');
    return out;
}

ScriptOutcome syntaxFailure(const SyntaxError &syntax)
{
    ScriptOutcome outcome;
    outcome.failure.number = syntax.number;
    outcome.failure.message = syntax.message;
    // A syntax error carries a single message, used for both fields.
    outcome.failure.briefMessage = syntax.message;
    outcome.failure.rangeStart = syntax.pos;
    outcome.failure.rangeLength = syntax.len;
    return outcome;
}

void addCompileTime(const ScriptLimits &limits, const RunStart &start)
{
    // Only when the caller shares a counter: adds this thread's CPU time since start, the parse
    // that failed or the compile of a prepared script. Relaxed, as the counter is only a running
    // total.
    if (limits.sharedCpuNs)
        limits.sharedCpuNs->fetch_add(threadCpuNs() - start.threadCpuNs, std::memory_order_relaxed);
}

ScriptOutcome runProgram(const Program &program, const ScriptLimits &limits, const RunStart &start,
                         const Value *header, size_t headerCount, const PositionMap *map)
{
    ScriptOutcome outcome;
    Interpreter interpreter(program, limits, start);
    try {
        // header and headerCount carry ready-made values for the header lines; PreparedScript
        // passes one per line, compileAndRun none.
        const Value v = interpreter.run(header, headerCount);
        outcome.succeeded = true;
        outcome.kind = resultKind(v);
        // Deep copies: literal texts point into the source.
        outcome.text = v.kind == ValueKind::Text ? QString(v.text.constData(), v.text.size()) : displayForm(v);
    } catch (const ScriptThrow &t) {
        outcome.failure.number = t.number;
        outcome.failure.message = QString(t.message.constData(), t.message.size());
        outcome.failure.briefMessage = outcome.failure.message;
        outcome.failure.rangeStart = t.pos;
        outcome.failure.rangeLength = t.len;
        // The range is in the compiled text; the map moves it into the caller's text when that
        // text's header differs from the one compiled.
        if (map)
            map->map(outcome.failure.rangeStart, outcome.failure.rangeLength);
    } catch (const std::bad_alloc &) {
        // Out of memory gives -108, with the range left at 0, 0.
        outcome.failure.number = -108;
        outcome.failure.message = QStringLiteral("The script ran out of memory.");
        outcome.failure.briefMessage = outcome.failure.message;
    }
    // Reached after success and after either caught failure, so shared CPU time, memory and the
    // log are reported even when the script fails.
    interpreter.finishSharedCpu();
    outcome.memoryCharged = interpreter.memoryCharged();
    for (const QString &line : interpreter.log())
        outcome.log.append(QString(line.constData(), line.size()));
    return outcome;
}

ScriptOutcome compileAndRun(const QString &source, const ScriptLimits &limits)
{
    const RunStart start = RunStart::now();
    Program program;
    SyntaxError syntax;
    // The budget starts from the same thread CPU reading as the run, so the CPU limit covers parse
    // and run together.
    CompileBudget budget(limits, start.threadCpuNs);
    if (!parseProgram(source, program, syntax, budget)) {
        // A failed parse still charges its CPU time to the shared total before returning.
        addCompileTime(limits, start);
        return syntaxFailure(syntax);
    }
    // No header values and no position map: error ranges already refer to this source.
    return runProgram(program, limits, start);
}

} // namespace quillon::applescript
