#include "platform/applescript/AppleScript.h"

#include "platform/applescript/ScriptInterpreter.h"
#include "platform/applescript/ScriptParser.h"

namespace quillon::applescript {

namespace {

// Property-list style: bare when only safe characters, else quoted.
QString plistString(const QString &s)
{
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
    return ResultKind::NoValue;
}

} // namespace

QString ScriptFailure::description() const
{
    QString out = QStringLiteral("{\n");
    out += QStringLiteral("    ErrorBriefMessage = %1;\n").arg(plistString(briefMessage));
    out += QStringLiteral("    ErrorMessage = %1;\n").arg(plistString(message));
    out += QStringLiteral("    ErrorNumber = %1;\n").arg(plistString(QString::number(number)));
    out += QStringLiteral("    ErrorRange = %1;\n").arg(plistString(QStringLiteral("{%1, %2}").arg(rangeStart).arg(rangeLength)));
    out += QLatin1Char('}');
    return out;
}

ScriptOutcome compileAndRun(const QString &source, const ScriptLimits &limits)
{
    ScriptOutcome outcome;
    Program program;
    SyntaxError syntax;
    if (!parseProgram(source, program, syntax)) {
        outcome.failure.number = syntax.number;
        outcome.failure.message = syntax.message;
        outcome.failure.briefMessage = syntax.message;
        outcome.failure.rangeStart = syntax.pos;
        outcome.failure.rangeLength = syntax.len;
        return outcome;
    }
    Interpreter interpreter(program, limits);
    try {
        const Value v = interpreter.run();
        outcome.succeeded = true;
        outcome.kind = resultKind(v);
        // Deep copies: literal texts point into `source`.
        outcome.text = v.kind == ValueKind::Text ? QString(v.text.constData(), v.text.size()) : displayForm(v);
    } catch (const ScriptThrow &t) {
        outcome.failure.number = t.number;
        outcome.failure.message = QString(t.message.constData(), t.message.size());
        outcome.failure.briefMessage = outcome.failure.message;
        outcome.failure.rangeStart = t.pos;
        outcome.failure.rangeLength = t.len;
    } catch (const std::bad_alloc &) {
        outcome.failure.number = -108;
        outcome.failure.message = QStringLiteral("The script ran out of memory.");
        outcome.failure.briefMessage = outcome.failure.message;
    }
    interpreter.finishSharedCpu();
    outcome.memoryCharged = interpreter.memoryCharged();
    for (const QString &line : interpreter.log())
        outcome.log.append(QString(line.constData(), line.size()));
    return outcome;
}

} // namespace quillon::applescript
