#pragma once

#include "platform/applescript/AppleScript.h"
#include "platform/applescript/ScriptBudget.h"
#include "platform/applescript/ScriptAst.h"
#include "platform/applescript/ScriptParser.h"
#include "platform/applescript/ScriptText.h"

#include <QHash>
#include <QStringList>


namespace quillon::applescript {

// A script error on its way up. Fatal ones (budgets) pass every `try`.
struct ScriptThrow
{
    int number = -2700;
    QString message;
    int pos = 0;
    int len = 0;
    bool fatal = false;
};

// Variables of one scope. Scripts have few, so a linear search over names
// (compared by length first) beats hashing every access.
class VarMap
{
public:
    Value *find(const QString &name)
    {
        for (auto &entry : entries_)
            if (entry.first.size() == name.size() && entry.first == name)
                return &entry.second;
        return nullptr;
    }
    const Value *find(const QString &name) const { return const_cast<VarMap *>(this)->find(name); }
    void insert(const QString &name, Value value)
    {
        if (Value *slot = find(name))
            *slot = std::move(value);
        else
            entries_.emplace_back(name, std::move(value));
    }

private:
    std::vector<std::pair<QString, Value>> entries_;
};

// The characters, words, paragraphs or text items of one text value.
struct TextElements
{
    QString text;   // shares the text's storage, so no other text takes its place while this is kept
    Unit unit = Unit::Character;
    std::uint32_t considered = 0;   // text items only
    QStringList delimiters;         // text items only
    std::vector<std::int32_t> bounds;   // characters: count + 1 boundaries, or none when each code unit is one
    std::vector<text::Span> spans;      // the other units

    bool sameAs(const QString &t, Unit u, std::uint32_t c, const QStringList &d) const
    {
        return text.constData() == t.constData() && text.size() == t.size() && unit == u
               && (u != Unit::TextItem || (considered == c && delimiters == d));
    }
    qsizetype count() const
    {
        if (unit != Unit::Character)
            return qsizetype(spans.size());
        return bounds.empty() ? text.size() : qsizetype(bounds.size()) - 1;
    }
    text::Span at(qsizetype k) const   // 0-based
    {
        if (unit != Unit::Character)
            return spans[size_t(k)];
        if (bounds.empty())
            return {k, 1};
        return {bounds[size_t(k)], bounds[size_t(k) + 1] - bounds[size_t(k)]};
    }
    // The element that holds the code unit at `pos` (0-based).
    qsizetype indexAt(qsizetype pos) const;
};
using TextElementsPtr = std::shared_ptr<const TextElements>;

// Where a run begins, taken before its text is compiled: the thread's CPU
// clock, from which the run's time counts.
struct RunStart
{
    std::int64_t threadCpuNs = 0;

    static RunStart now() { return {applescript::threadCpuNs()}; }
};

// Runs one parsed program once; throws ScriptThrow on an uncaught error.
class Interpreter
{
public:
    Interpreter(const Program &program, const ScriptLimits &limits, const RunStart &start);

    // The first `headerCount` top-level statements, `set` statements, take
    // the values of `header` in place of their own; a value of no kind
    // leaves its statement as it is.
    Value run(const Value *header = nullptr, size_t headerCount = 0);
    const QStringList &log() const { return log_; }
    std::int64_t memoryCharged() const { return memory_; }
    // Adds the CPU time since the run's last reading to the shared total
    // (ScriptLimits::sharedCpuNs); called once the run is over, however it ended.
    void finishSharedCpu();

private:
    struct Frame
    {
        const Handler *handler = nullptr;   // null at the top level
        VarMap locals;
        Value result;
    };
    enum class Flow { Normal, Exit, Return };

    Flow execBlock(const StmtList &body, Frame &frame);
    Flow execTop(Frame &frame, const Value *header, size_t headerCount);
    Flow exec(const Stmt &s, Frame &frame);
    Flow execRepeat(const Stmt &s, Frame &frame);
    Value eval(const Expr &e, Frame &frame);
    Value evalBinary(const Expr &e, Frame &frame);
    Value evalElement(const Expr &e, Frame &frame);
    Value evalProperty(const Expr &e, Frame &frame);
    Value callHandler(const Expr &e, Frame &frame);
    Value runHandler(const Handler &h, std::vector<Value> args, const Expr *site);

    const Value &readVariable(const QString &name, Frame &frame, const Expr &site);
    void writeVariable(const QString &name, Value value, Frame &frame);
    void assign(const Expr &target, Value value, Frame &frame);

    // Coercions
    const Value &unwrapped(const Value &v, const Expr &site);
    QString toText(const Value &v, const Expr &site, int depth = 0);
    std::int64_t toInteger(const Value &v, const Expr &site);
    double toReal(const Value &v, const Expr &site);
    Value toNumber(const Value &v, const Expr &site);
    bool toBoolean(const Value &v, const Expr &site);
    Value coerce(const Value &v, ClassId to, const Expr &site);
    Value deepCopy(const Value &v, const Expr &site, int depth = 0);

    // Whether `v` holds the list `target`, at any depth.
    bool reaches(const Value &v, const ValueList *target, const Expr &site);
    bool valuesEqual(const Value &a, const Value &b, const Expr &site, int depth = 0);
    int compareValues(const Value &a, const Value &b, const Expr &site);
    bool containsValue(const Value &container, const Value &part, const Expr &site);
    QStringList delimiters(const Expr &site);
    // The elements of a text; those of long texts are found once and kept
    // for the next access, so `character i of s` in a loop does not split
    // the whole text again each time.
    TextElementsPtr elementsOf(const QString &t, Unit unit, const Expr &site);
    qsizetype characterCountOf(const QString &t, const Expr &site);
    ValueList charactersOf(const QString &t, const Expr &site);

    [[noreturn]] void fail(int number, const QString &message, const Expr &site) const;
    [[noreturn]] void fail(int number, const QString &message, int pos, int len) const;
    [[noreturn]] void fatal(int number, const QString &message, int pos, int len) const;
    [[noreturn]] void cantMake(const Value &v, const QString &type, const Expr &site) const;
    // One counter serves both checks: the step limit, and the cancel flag
    // and CPU time every kWorkPerCheck units of work (a step is one unit).
    void step(const Stmt &s)
    {
        if (++steps_ > nextCheck_)
            checkBudgets(s.pos, s.len);
    }
    // Work that one step does beyond its own: `units` steps' worth.
    void spend(std::int64_t units, const Expr &site) { spend(units, site.pos, site.len); }
    void spend(std::int64_t units, int pos, int len)
    {
        nextCheck_ -= units;
        if (steps_ > nextCheck_)
            checkBudgets(pos, len);
    }
    void checkBudgets(int pos, int len);
    // Adds the CPU time since the last reading to the shared total; true
    // when the total is then over its limit.
    bool addSharedCpu(std::int64_t now);
    [[noreturn]] void overSteps(int pos, int len) const;
    // Storage is charged before it is built, so a run never holds much more
    // than its budget.
    void charge(std::int64_t bytes, const Expr &site) { charge(bytes, site.pos, site.len); }
    void charge(std::int64_t bytes, int pos, int len);
    void chargeItems(std::int64_t count, const Expr &site);
    void chargeCharacters(const QString &t, const Expr &site);
    void chargeCopy(const Value &v, const Expr &site);

    // The budgets as the text operations of one expression see them: their
    // work comes round to checkBudgets(), and the storage they hold while
    // they run is charged and then given back.
    class TextBudget final : public text::Budget
    {
    public:
        explicit TextBudget(Interpreter &owner) : owner_(owner) {}
        TextBudget &at(const Expr &site)
        {
            pos_ = site.pos;
            len_ = site.len;
            return *this;
        }
        void reserve(std::int64_t bytes) override { owner_.charge(bytes, pos_, len_); }
        void release(std::int64_t bytes) override { owner_.memory_ -= bytes; }

    private:
        void check() override { owner_.checkBudgets(pos_, len_); }

        Interpreter &owner_;
        int pos_ = 0;
        int len_ = 0;
    };
    text::Budget &budget(const Expr &site) { return textBudget_.at(site); }

    const Program &program_;
    ScriptLimits limits_;
    VarMap properties_;
    VarMap globals_;
    Value tids_;
    std::uint32_t considered_ = kDefaultConsidered;
    std::int64_t steps_ = 0;
    static constexpr std::int64_t kWorkPerCheck = 4096;
    std::int64_t nextCheck_ = 0;
    std::int64_t cpuStartNs_ = 0;   // the thread's CPU clock when the run started
    std::int64_t sharedFromNs_ = 0;   // thread CPU time last added to the shared total
    std::int64_t memory_ = 0;
    int callDepth_ = 0;
    int evalDepth_ = 0;
    std::vector<TextElementsPtr> elementCache_;   // most recent last
    TextBudget textBudget_{*this};
    Value returnValue_;
    QStringList log_;
};

// Where a position in the text a program was compiled from lies in the text
// that a run stands for.
class PositionMap
{
public:
    virtual void map(qsizetype &pos, qsizetype &len) const = 0;

protected:
    ~PositionMap() = default;
};

// Runs `program` once and tells how it ended; the shared CPU total gets the
// run's time from `start`. Error ranges go through `map` when one is given.
ScriptOutcome runProgram(const Program &program, const ScriptLimits &limits, const RunStart &start,
                         const Value *header = nullptr, size_t headerCount = 0, const PositionMap *map = nullptr);
// The outcome of a text that does not compile.
ScriptOutcome syntaxFailure(const SyntaxError &syntax);
// Adds the thread's CPU time since `start` to the shared total, for a run
// that ends before it runs.
void addCompileTime(const ScriptLimits &limits, const RunStart &start);

} // namespace quillon::applescript
