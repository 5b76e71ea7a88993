#include "platform/applescript/PreparedScript.h"

#include "platform/applescript/ScriptInterpreter.h"
#include "platform/applescript/ScriptParser.h"

#include <vector>

namespace quillon::applescript {

namespace {

using Line = ScriptHeader::Line;
using Kind = ScriptHeader::Kind;

Value valueOf(const Line &line)
{
    switch (line.kind) {
    case Kind::Text: return Value::makeText(line.text);
    // As the lexer reads a number: integers up to 2^29 - 1, reals above.
    case Kind::Number:
        return line.number <= 536870911 ? Value::makeInteger(std::int64_t(line.number))
                                        : Value::makeReal(double(line.number));
    case Kind::Boolean: return Value::makeBoolean(line.boolean);
    case Kind::Variable: return Value();   // the compiled statement reads the variable itself
    }
    return Value();
}

// Positions in the sample's text, moved to those of a run's header: the
// body by the difference of the headers' lengths, a header line by its own.
class HeaderPositions final : public PositionMap
{
public:
    HeaderPositions(const ScriptHeader &sample, const ScriptHeader &header) : sample_(sample), header_(header) {}

    void map(qsizetype &pos, qsizetype &len) const override
    {
        if (pos >= sample_.size()) {
            pos += header_.size() - sample_.size();
            return;
        }
        qsizetype from = 0, to = 0;
        for (size_t k = 0; k < sample_.lines().size(); ++k) {
            const Line &a = sample_.lines()[k], &b = header_.lines()[k];
            if (pos <= from + a.length) {
                const qsizetype valueAt = ScriptHeader::valueOffset(a);
                const qsizetype offset = pos - from;
                if (offset == 0 && len == a.length)
                    len = b.length;
                else if (offset == valueAt && len == a.valueLength)
                    len = b.valueLength;
                pos = offset <= valueAt ? to + offset : to + b.length - (a.length - offset);
                return;
            }
            from += a.length + 1;
            to += b.length + 1;
        }
    }

private:
    const ScriptHeader &sample_;
    const ScriptHeader &header_;
};

} // namespace

struct PreparedScript::Compiled
{
    QString source;   // the program's literal texts point into it
    ScriptHeader sample;
    Program program;
    bool compiles = false;
    SyntaxError syntax;
};

PreparedScript::PreparedScript(const ScriptHeader &sample, const QString &body, const ScriptLimits &limits)
    : body_(body)
{
    const RunStart start = RunStart::now();
    auto compiled = std::make_unique<Compiled>();
    compiled->sample = sample;
    compiled->source = sample.text() + body;
    CompileBudget budget(limits, start.threadCpuNs);
    {
        // What a compile that failed part-way built goes at once.
        Program program;
        compiled->compiles = parseProgram(compiled->source, program, compiled->syntax, budget);
        if (compiled->compiles)
            compiled->program = std::move(program);
    }
    // Used only when the header compiled to one `set` of its variable per
    // line, and a syntax error lies in the body: what any header of the
    // same shape gives, at the same place in the body. So does the memory
    // budget, which charges by tokens and nodes; a stop by the clock or a
    // cancel leaves each run to compile its own text.
    bool usable = compiled->compiles ? compiled->program.top.size() >= sample.lines().size()
                                     : compiled->syntax.pos >= sample.size() && !compiled->syntax.byClock;
    if (compiled->compiles) {
        qsizetype lineStart = 0;
        for (size_t k = 0; usable && k < sample.lines().size(); ++k) {
            const Line &line = sample.lines()[k];
            const Stmt &s = *compiled->program.top[k];
            const ExprKind valueKind = line.kind == Kind::Variable ? ExprKind::Var : ExprKind::Literal;
            usable = s.kind == StmtKind::Set && s.pos == lineStart && s.len == line.length && s.a
                     && s.a->kind == ExprKind::Var && s.a->name == QString(line.variable).toLower() && s.b
                     && s.b->kind == valueKind && s.b->pos == lineStart + ScriptHeader::valueOffset(line)
                     && s.b->len == line.valueLength;
            lineStart += line.length + 1;
        }
    }
    if (usable)
        compiled_ = std::move(compiled);
    addCompileTime(limits, start);
}

PreparedScript::~PreparedScript() = default;

ScriptOutcome PreparedScript::run(const ScriptHeader &header, const ScriptLimits &limits) const
{
    if (!compiled_ || !header.sameShape(compiled_->sample)) {
        QString source;
        source.reserve(header.size() + body_.size());
        header.appendTo(source);
        source += body_;
        return compileAndRun(source, limits);
    }
    const RunStart start = RunStart::now();
    const HeaderPositions positions(compiled_->sample, header);
    if (!compiled_->compiles) {
        ScriptOutcome outcome = syntaxFailure(compiled_->syntax);
        positions.map(outcome.failure.rangeStart, outcome.failure.rangeLength);
        addCompileTime(limits, start);
        return outcome;
    }
    std::vector<Value> values;
    values.reserve(header.lines().size());
    for (const Line &line : header.lines())
        values.push_back(valueOf(line));
    return runProgram(compiled_->program, limits, start, values.data(), values.size(), &positions);
}

} // namespace quillon::applescript
