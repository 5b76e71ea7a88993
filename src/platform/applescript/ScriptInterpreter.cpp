/*
 * Runs a parsed Program under a ScriptLimits budget. exec walks the statements and returns a Flow
 * that carries exit and return up to the nearest repeat or handler. eval computes each
 * expression's Value, and toText, toNumber, toInteger, toBoolean and coerce turn values into the
 * kind an operator needs. Variables are looked up in the frame's locals, the script's properties
 * and the globals, depending on whether a handler is running and what it declares. Errors travel
 * as ScriptThrow; fatal ones, raised for limits, cancels and depth, pass through every try. All
 * work and storage go through step, spend and charge, and checkBudgets looks at the steps, the
 * cancel flag and the clocks.
 */
#include "platform/applescript/ScriptInterpreter.h"

#include "platform/applescript/ScriptText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace quillon::applescript {

namespace {

// Nesting of eval calls allowed before a fatal stack overflow.
constexpr int kMaxEvalDepth = 3000;
// Nesting of lists that toText and deepCopy follow before a fatal stack overflow; valuesEqual
// treats lists nested deeper than this as unequal.
constexpr int kMaxValueDepth = 100;
// What the heap takes for a short text of its own (header and a few units).
constexpr std::int64_t kSmallTextBytes = 32;
// Texts from this length up keep their elements between accesses.
constexpr qsizetype kKeptTextLength = 256;
// At most this many texts keep their elements; elementsOf drops the least recently used one first.
constexpr size_t kKeptTexts = 4;

constexpr int errNotDefined = -2753;
constexpr int errCoercion = -1700;
constexpr int errNoSuchObject = -1728;
constexpr int errDivideByZero = -2701;
constexpr int errNotUnderstood = -1708;
constexpr int errParameters = -1721;
constexpr int errCantSet = -10006;
constexpr int errNotSupported = -10004;
constexpr int errStackOverflow = -2706;

// Element names for messages: the plural is used for every and range selectors, and text has a
// single form.
QString unitName(Unit u, bool plural)
{
    switch (u) {
    case Unit::Item: return plural ? QStringLiteral("items") : QStringLiteral("item");
    case Unit::Character: return plural ? QStringLiteral("characters") : QStringLiteral("character");
    case Unit::Word: return plural ? QStringLiteral("words") : QStringLiteral("word");
    case Unit::Paragraph: return plural ? QStringLiteral("paragraphs") : QStringLiteral("paragraph");
    case Unit::TextItem: return plural ? QStringLiteral("text items") : QStringLiteral("text item");
    case Unit::Text: return QStringLiteral("text");
    }
    return QString();
}

// Counts one level of nesting for as long as it lives.
struct DepthGuard
{
    // The destructor also undoes the count when a ScriptThrow unwinds through the guard, so the
    // depth stays right after an error is caught.
    explicit DepthGuard(int &depth) : depth(depth) { ++depth; }
    ~DepthGuard() { --depth; }
    int &depth;
};

QString shortForm(const Value &v)
{
    QString s = displayForm(v);
    // Keeps error messages short: a list of 10000 items shows only its first 200 units and an
    // ellipsis.
    if (s.size() > 200)
        s = s.left(200) + QStringLiteral("…");
    return s;
}

} // namespace

// Both marks start at the run's start, so compile time counts toward the run's own CPU limit and
// goes into the shared total at the first check.
Interpreter::Interpreter(const Program &program, const ScriptLimits &limits, const RunStart &start)
    : program_(program), limits_(limits), cpuStartNs_(start.threadCpuNs), sharedFromNs_(start.threadCpuNs)
{
    // The first look comes after kWorkPerCheck steps, or at maxSteps when that comes sooner, so a
    // step limit smaller than kWorkPerCheck is still looked at near its own count.
    nextCheck_ = std::min(kWorkPerCheck, limits_.maxSteps);
    // The text item delimiters start as a list of one empty text.
    tids_ = Value::makeList({Value::makeText(QString())});
}

// ---------------------------------------------------------------------------
// Errors and budgets

void Interpreter::fail(int number, const QString &message, const Expr &site) const
{
    fail(number, message, site.pos, site.len);
}

void Interpreter::fail(int number, const QString &message, int pos, int len) const
{
    // Not fatal: a try statement can catch it and bind its message and number.
    ScriptThrow t;
    t.number = number;
    t.message = message;
    t.pos = pos;
    t.len = len;
    throw t;
}

void Interpreter::fatal(int number, const QString &message, int pos, int len) const
{
    ScriptThrow t;
    t.number = number;
    t.message = message;
    t.pos = pos;
    t.len = len;
    // Every try block rethrows a fatal throw, so stops for limits, cancels and depth always end
    // the run.
    t.fatal = true;
    throw t;
}

void Interpreter::cantMake(const Value &v, const QString &type, const Expr &site) const
{
    fail(errCoercion, QStringLiteral("Can’t make %1 into type %2.").arg(shortForm(v), type), site);
}

void Interpreter::overSteps(int pos, int len) const
{
    fatal(errTooManySteps,
          QStringLiteral("The script was stopped after %1 steps; it may loop forever.").arg(limits_.maxSteps),
          pos, len);
}

// The run's CPU time counts from its start, compiling included, on its own
// thread's clock: time the thread spends waiting for the processor is not
// the run's. A run that shares its time adds what the same clock shows.
void Interpreter::checkBudgets(int pos, int len)
{
    // The step count is tested first, at the position of the statement or expression that reached
    // the check.
    if (steps_ > limits_.maxSteps)
        overSteps(pos, len);
    // The next look comes kWorkPerCheck steps on, or exactly at maxSteps, whichever is nearer.
    nextCheck_ = steps_ + std::min(kWorkPerCheck, limits_.maxSteps - steps_);
    if (limits_.cancel && limits_.cancel->load(std::memory_order_relaxed))
        fatal(errCancelled, cancelledMessage(), pos, len);
    const std::int64_t now = threadCpuNs();
    // The order is the same as in CompileBudget::check: cancel, shared total, own time. The shared
    // total is updated before the run's own limit is tested, so the time spent is recorded even by
    // a run that is about to stop.
    if (limits_.sharedCpuNs && addSharedCpu(now))
        fatal(errTooManySteps, sharedCpuTimeMessage(limits_), pos, len);
    // Milliseconds times 10^6 give nanoseconds: a 5000 ms limit stops the run once 5×10^9 ns have
    // passed since its start.
    if (now - cpuStartNs_ > std::int64_t(limits_.maxCpuTime.count()) * 1000000)
        fatal(errTooManySteps, cpuTimeMessage(limits_), pos, len);
}

bool Interpreter::addSharedCpu(std::int64_t now)
{
    // Only the time since the last addition is added, and the mark then moves forward, so no span
    // of time is counted twice.
    const std::int64_t used = now - sharedFromNs_;
    // fetch_add returns the total before this addition, so adding used gives the total that
    // includes it; runs on other threads each see every share added so far.
    const std::int64_t total = limits_.sharedCpuNs->fetch_add(used, std::memory_order_relaxed) + used;
    sharedFromNs_ = now;
    return total > std::int64_t(limits_.maxSharedCpuTime.count()) * 1000000;
}

void Interpreter::finishSharedCpu()
{
    // Adds the time since the last check once the run ends; whether the total is over its limit no
    // longer matters here.
    if (limits_.sharedCpuNs)
        addSharedCpu(threadCpuNs());
}

void Interpreter::chargeItems(std::int64_t count, const Expr &site)
{
    charge(count * std::int64_t(sizeof(Value)), site);
}

// A character list holds a small text of its own for every character.
void Interpreter::chargeCharacters(const QString &t, const Expr &site)
{
    // Each character costs one Value plus a small text, and the text adds its own UTF-16 bytes:
    // three one-unit characters cost 3 × (sizeof(Value) + 32) + 6.
    charge(characterCountOf(t, site) * std::int64_t(sizeof(Value) + kSmallTextBytes) + t.size() * 2, site);
}

void Interpreter::chargeCopy(const Value &v, const Expr &site)
{
    // A list costs one Value per outer item, whatever its sublists hold.
    if (v.kind == ValueKind::Text)
        chargeCharacters(v.text, site);
    else if (v.kind == ValueKind::List)
        chargeItems(std::int64_t(v.list->size()), site);
    else
        chargeItems(1, site);
}

void Interpreter::charge(std::int64_t bytes, int pos, int len)
{
    // Each 64 bytes also count as one unit of work, so large storage moves the run toward its next
    // budget check.
    spend(bytes >> 6, pos, len);
    // The charge is compared with the room left instead of being summed with memory_, so memory_ +
    // bytes cannot overflow; a failed charge leaves memory_ unchanged.
    if (bytes > limits_.maxMemoryBytes - memory_)
        fatal(errOutOfMemory, memoryMessage(limits_), pos, len);
    memory_ += bytes;
}

// ---------------------------------------------------------------------------
// Running

Value Interpreter::run(const Value *header, size_t headerCount)
{
    Frame top;
    // Property initializers run first, in declaration order and in the top frame, so top-level
    // code finds them set.
    for (const PropertyDecl &p : program_.properties)
        properties_.insert(p.name, eval(*p.value, top));
    bool hasCode = false;
    for (const StmtPtr &s : program_.top)
        hasCode = hasCode || s->kind != StmtKind::Declaration;
    // A script whose top level holds only declarations runs its run handler instead; when the top
    // level has any other statement, the run handler is not called here.
    if (!hasCode && program_.runHandler)
        return runHandler(*program_.runHandler, {}, nullptr);
    // A return at top level gives its value; otherwise, or after an exit, the run gives the result
    // of the last statement run.
    if (execTop(top, header, headerCount) == Flow::Return)
        return std::move(returnValue_);
    return top.result;
}

// As exec() runs a `set`, with the value given instead of the statement's own.
Interpreter::Flow Interpreter::execTop(Frame &frame, const Value *header, size_t headerCount)
{
    const StmtList &body = program_.top;
    for (size_t k = 0; k < body.size(); ++k) {
        const Stmt &s = *body[k];
        // The first headerCount top statements are taken to be the header's `set` lines. Each
        // value given replaces that statement's value, still counting a step and setting result as
        // exec would; an entry holding NoValue runs the statement itself instead.
        if (k < headerCount && header[k].kind != ValueKind::NoValue) {
            step(s);
            frame.result = header[k];
            assign(*s.a, header[k], frame);
            continue;
        }
        const Flow f = exec(s, frame);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execBlock(const StmtList &body, Frame &frame)
{
    // Stops at the first exit or return and hands it up unchanged.
    for (const StmtPtr &s : body) {
        const Flow f = exec(*s, frame);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec(const Stmt &s, Frame &frame)
{
    // Every statement costs a step before it runs, declarations included.
    step(s);
    switch (s.kind) {
    case StmtKind::Set: {
        // The value is computed before the target is touched, and it becomes the result.
        Value v = eval(*s.b, frame);
        frame.result = v;
        assign(*s.a, std::move(v), frame);
        return Flow::Normal;
    }
    case StmtKind::Copy: {
        // Copy gives the target its own deep copy of any list, built from new lists, so changes
        // made through one no longer show through the other.
        Value v = deepCopy(eval(*s.b, frame), *s.b);
        frame.result = v;
        assign(*s.a, std::move(v), frame);
        return Flow::Normal;
    }
    case StmtKind::Expression:
        frame.result = eval(*s.a, frame);
        return Flow::Normal;
    case StmtKind::Declaration:
        return Flow::Normal;
    case StmtKind::If:
        // Conditions are tried in order, and no condition after the first true one is evaluated.
        for (const Branch &b : s.branches)
            if (toBoolean(eval(*b.condition, frame), *b.condition))
                return execBlock(b.body, frame);
        return execBlock(s.elseBody, frame);
    case StmtKind::RepeatForever:
    case StmtKind::RepeatTimes:
    case StmtKind::RepeatWhile:
    case StmtKind::RepeatFrom:
    case StmtKind::RepeatIn:
        return execRepeat(s, frame);
    case StmtKind::Exit:
        // Exit travels up to the nearest repeat, where turn makes it leave the loop.
        return Flow::Exit;
    case StmtKind::Return:
        // A bare return gives the caller an empty Value.
        returnValue_ = s.a ? eval(*s.a, frame) : Value();
        return Flow::Return;
    case StmtKind::Try: {
        try {
            return execBlock(s.body, frame);
        } catch (const ScriptThrow &t) {
            // Limits, cancels and depth stops must not be caught by script code.
            if (t.fatal)
                throw;
            // A try without an on error block swallows the error, and the run carries on after the
            // block.
            if (!s.flag)
                return Flow::Normal;
            if (!s.name.isEmpty())
                writeVariable(s.name, Value::makeText(t.message), frame);
            if (!s.name2.isEmpty())
                writeVariable(s.name2, Value::makeInteger(t.number), frame);
        }
        // The on error block runs only after an error is caught, with the message and number bound
        // when they are named; a body that finishes without error returns above and skips it.
        return execBlock(s.elseBody, frame);
    }
    case StmtKind::Error: {
        // With no number given, the error is -2700; with a number but no message, the message
        // names the number, so error number 5 gives "An error of type 5 has occurred."
        int number = -2700;
        if (s.b)
            number = int(toInteger(eval(*s.b, frame), *s.b));
        QString message;
        if (s.a)
            message = toText(eval(*s.a, frame), *s.a);
        else
            message = number == -2700 ? QStringLiteral("An error has occurred.")
                                      : QStringLiteral("An error of type %1 has occurred.").arg(number);
        // Thrown as a non-fatal error, at the statement's position.
        fail(number, message, s.pos, s.len);
    }
    case StmtKind::Considering: {
        struct Restore
        {
            std::uint32_t &ref;
            std::uint32_t saved;
            ~Restore() { ref = saved; }
        } restore{considered_, considered_};
        // Attributes named by considering are added and those named by ignoring are removed, so
        // ignoring wins when a block names both; Restore puts the outer set back on leaving,
        // whether by return or by a throw.
        considered_ = (considered_ | s.consider) & ~s.ignore;
        return execBlock(s.body, frame);
    }
    case StmtKind::Log: {
        const Value v = eval(*s.a, frame);
        // Texts are logged as they are; other values are logged in their display form.
        log_.push_back(v.kind == ValueKind::Text ? v.text : displayForm(v));
        return Flow::Normal;
    }
    case StmtKind::Tell:
        // Only a tell whose target reaches outside the text fails, and the error is not fatal; any
        // other tell just runs its body.
        if (s.flag)
            fail(errNotSupported,
                 QStringLiteral("“tell” is not supported: scripts here work on text only and cannot control other programs."),
                 s.pos, s.len);
        return execBlock(s.body, frame);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execRepeat(const Stmt &s, Frame &frame)
{
    // Each pass costs a step before its body runs, so even an empty forever loop reaches a budget
    // check.
    auto turn = [&]() -> int {   // 0 go on, 1 leave the loop, 2 return
        step(s);
        const Flow f = execBlock(s.body, frame);
        if (f == Flow::Exit)
            return 1;
        if (f == Flow::Return)
            return 2;
        return 0;
    };
    auto finish = [](int r) { return r == 2 ? Flow::Return : Flow::Normal; };

    switch (s.kind) {
    case StmtKind::RepeatForever:
        // Ends only by exit, return or a thrown error, and a budget stop is such an error.
        for (;;)
            if (int r = turn())
                return finish(r);
    case StmtKind::RepeatTimes: {
        // The count is evaluated once; a count of zero or less runs no pass.
        const std::int64_t n = toInteger(eval(*s.a, frame), *s.a);
        for (std::int64_t k = 0; k < n; ++k)
            if (int r = turn())
                return finish(r);
        return Flow::Normal;
    }
    case StmtKind::RepeatWhile:
        for (;;) {
            const bool c = toBoolean(eval(*s.a, frame), *s.a);
            // Tested before each pass. flag marks until: while stops once the condition is false,
            // and until stops once it is true.
            if (c == s.flag)
                return Flow::Normal;
            if (int r = turn())
                return finish(r);
        }
    case StmtKind::RepeatFrom: {
        const Value from = toNumber(eval(*s.a, frame), *s.a);
        const Value to = toNumber(eval(*s.b, frame), *s.b);
        // The start, end and step are evaluated once, before the first pass; the step defaults to
        // 1.
        const Value by = s.c ? toNumber(eval(*s.c, frame), *s.c) : Value::makeInteger(1);
        if (from.kind == ValueKind::Integer && to.kind == ValueKind::Integer && by.kind == ValueKind::Integer) {
            const std::int64_t b = by.integer;
            // A negative step counts down: from 5 to 1 by -2 gives 5, 3, 1. k belongs to the loop,
            // so setting the variable inside the body does not change the passes.
            for (std::int64_t k = from.integer; b >= 0 ? k <= to.integer : k >= to.integer; k += b) {
                writeVariable(s.name, Value::makeNumber(k), frame);
                if (int r = turn())
                    return finish(r);
            }
            return Flow::Normal;
        }
        // A real among the three values runs the loop in doubles: from 1 to 2 by 0.5 gives 1.0,
        // 1.5 and 2.0.
        const double b = by.toDouble(), end = to.toDouble();
        for (double k = from.toDouble(); b >= 0 ? k <= end : k >= end; k += b) {
            writeVariable(s.name, Value::makeReal(k), frame);
            if (int r = turn())
                return finish(r);
        }
        return Flow::Normal;
    }
    case StmtKind::RepeatIn: {
        const Value container = eval(*s.a, frame);
        ValueList items;
        // The items are copied before the first pass, so changing the list inside the body does
        // not change the passes. A text gives its characters as one-character texts, and any other
        // value fails instead of standing for a list of one.
        if (container.kind == ValueKind::List) {
            chargeItems(std::int64_t(container.list->size()), *s.a);
            items = *container.list;
        } else if (container.kind == ValueKind::Text) {
            chargeCharacters(container.text, *s.a);
            items = charactersOf(container.text, *s.a);
        } else {
            cantMake(container, QStringLiteral("list"), *s.a);
        }
        for (Value &item : items) {
            writeVariable(s.name, std::move(item), frame);
            if (int r = turn())
                return finish(r);
        }
        return Flow::Normal;
    }
    default:
        return Flow::Normal;
    }
}

// ---------------------------------------------------------------------------
// Variables

const Value &Interpreter::readVariable(const QString &name, Frame &frame, const Expr &site)
{
    // At top level, names declared local come only from the frame, and other names come from
    // properties, then globals. In a handler the frame's locals come first, and a name the handler
    // declares local but has not set is not looked for anywhere else. Otherwise come declared
    // globals (the handler's or the top level's), then properties, so undeclared top-level
    // variables are not seen inside a handler.
    const Value *found = nullptr;
    if (!frame.handler) {
        if (program_.topLocals.contains(name))
            found = frame.locals.find(name);
        else if (!(found = properties_.find(name)))
            found = globals_.find(name);
    } else if (!(found = frame.locals.find(name)) && !frame.handler->locals.contains(name)) {
        if (frame.handler->globals.contains(name) || program_.topGlobals.contains(name))
            found = globals_.find(name);
        if (!found)
            found = properties_.find(name);
    }
    // An entry holding NoValue counts as not defined, which gives a non-fatal error at the reading
    // site.
    if (!found || found->kind == ValueKind::NoValue)
        fail(errNotDefined, QStringLiteral("The variable %1 is not defined.").arg(name), site);
    return *found;
}

void Interpreter::writeVariable(const QString &name, Value value, Frame &frame)
{
    // At top level, a write goes to the frame for names declared local, to an existing property,
    // or else to the globals. In a handler it goes to an existing local, a declared local, a
    // declared global or an existing property, in that order, and last to a new local, so an
    // undeclared name set in a handler stays local to that call.
    if (!frame.handler) {
        if (program_.topLocals.contains(name))
            frame.locals.insert(name, std::move(value));
        else if (Value *p = properties_.find(name))
            *p = std::move(value);
        else
            globals_.insert(name, std::move(value));
        return;
    }
    const Handler &h = *frame.handler;
    if (Value *local = frame.locals.find(name)) {
        *local = std::move(value);
    } else if (h.locals.contains(name)) {
        frame.locals.insert(name, std::move(value));
    } else if (h.globals.contains(name) || program_.topGlobals.contains(name)) {
        globals_.insert(name, std::move(value));
    } else if (Value *p = properties_.find(name)) {
        *p = std::move(value);
    } else {
        frame.locals.insert(name, std::move(value));
    }
}

void Interpreter::assign(const Expr &target, Value value, Frame &frame)
{
    switch (target.kind) {
    case ExprKind::Var:
        writeVariable(target.name, std::move(value), frame);
        return;
    case ExprKind::MyVar:
        // my x writes an existing property, or else a global, whatever the frame declares.
        if (Value *p = properties_.find(target.name))
            *p = std::move(value);
        else
            globals_.insert(target.name, std::move(value));
        return;
    case ExprKind::Result:
        frame.result = std::move(value);
        return;
    case ExprKind::Tid:
        // Any value is taken as the delimiters; delimiters() turns it into texts when they are
        // used.
        tids_ = std::move(value);
        return;
    case ExprKind::ListLiteral: {
        // Destructuring needs a list with at least as many items as there are targets. Extra items
        // are ignored, and too few fail on the first missing one: {a, b, c} from {1, 2} fails on
        // item 3.
        if (value.kind != ValueKind::List)
            fail(errCantSet, QStringLiteral("Can’t set a list of variables to %1.").arg(shortForm(value)), target);
        if (value.list->size() < target.kids.size())
            fail(errNoSuchObject,
                 QStringLiteral("Can’t get item %1 of %2.").arg(value.list->size() + 1).arg(shortForm(value)), target);
        // The right side is fixed before any variable changes; only the items taken are kept.
        const ValueList items(value.list->begin(), value.list->begin() + std::ptrdiff_t(target.kids.size()));
        // Targets are set left to right, each by a full assign, so a target may itself be a list
        // or an item reference.
        for (size_t k = 0; k < target.kids.size(); ++k)
            assign(*target.kids[k], items[k], frame);
        return;
    }
    case ExprKind::EndRef: {
        // The container is changed through its shared list, so the new item shows through every
        // value that holds that list.
        const Value container = eval(*target.kids[0], frame);
        if (container.kind != ValueKind::List)
            fail(errCantSet, QStringLiteral("Can’t set %1 of %2.").arg(target.flag ? QStringLiteral("end") : QStringLiteral("beginning"), shortForm(container)), target);
        // A value that contains the container at any depth is rejected, so no list comes to hold
        // itself.
        if (reaches(value, container.list.get(), target))
            fail(errCantSet, QStringLiteral("Can’t put a list into itself."), target);
        chargeItems(1, target);
        if (target.flag)
            container.list->push_back(std::move(value));
        else
            container.list->insert(container.list->begin(), std::move(value));
        return;
    }
    case ExprKind::Element: {
        const Value container = eval(*target.kids[0], frame);
        if (container.kind != ValueKind::List || target.unit() != Unit::Item)
            fail(errCantSet, QStringLiteral("Can’t set %1 of %2 to %3.").arg(unitName(target.unit(), false), shortForm(container), shortForm(value)), target);
        if (reaches(value, container.list.get(), target))
            fail(errCantSet, QStringLiteral("Can’t put a list into itself."), target);
        ValueList &items = *container.list;
        const std::int64_t n = std::int64_t(items.size());
        std::int64_t k;
        // The middle item is item (n + 1) / 2: the 2nd of 4 and the 3rd of 5.
        if (target.selector == Selector::Middle)
            k = (n + 1) / 2;
        else
            k = toInteger(eval(*target.kids[1], frame), *target.kids[1]);
        const std::int64_t asked = k;
        // Negative indices count from the end: item -1 of 5 items is item 5. Index 0 and indices
        // past either end fail, and the message shows the index as it was asked.
        if (k < 0)
            k = n + k + 1;
        if (k < 1 || k > n)
            fail(errNoSuchObject, QStringLiteral("Can’t set item %1 of %2.").arg(asked).arg(shortForm(container)), target);
        items[size_t(k - 1)] = std::move(value);
        return;
    }
    case ExprKind::Outside:
        // A command that reaches outside the text fails when evaluated, so setting it fails the
        // same way.
        eval(target, frame);
        return;
    default:
        fail(errCantSet, QStringLiteral("Can’t set this value."), target);
    }
}

// ---------------------------------------------------------------------------
// Elements of texts

qsizetype TextElements::indexAt(qsizetype pos) const
{
    // Only character elements map positions; every other unit gives -1. Empty bounds are read as
    // one character per code unit, so a position is its own index.
    if (unit != Unit::Character)
        return -1;
    if (bounds.empty())
        return pos;
    // Finds the last bound at or before pos; the final bound is left out of the search, so a
    // position at or past it maps to the last character. With bounds {0, 1, 3, 4}, pos 2 gives 1,
    // the second character.
    return qsizetype(std::upper_bound(bounds.begin(), bounds.end() - 1, std::int32_t(pos)) - bounds.begin()) - 1;
}

TextElementsPtr Interpreter::elementsOf(const QString &t, Unit unit, const Expr &site)
{
    // Items and text of a text are its characters.
    if (unit == Unit::Item || unit == Unit::Text)
        unit = Unit::Character;
    QStringList delims;
    if (unit == Unit::TextItem) {
        for (QString &d : delimiters(site))
            if (!d.isEmpty())
                delims.push_back(std::move(d));
        // Empty delimiters are dropped, and when none are left the text splits into characters.
        if (delims.isEmpty())
            unit = Unit::Character;   // empty delimiters split into characters
    }
    const bool keep = t.size() >= kKeptTextLength;
    // Long texts are looked for in the cache by text, unit, considering attributes and delimiters.
    // A hit moves to the back and new entries go there too, so the front always holds the least
    // recently used.
    if (keep) {
        for (auto it = elementCache_.begin(); it != elementCache_.end(); ++it) {
            if ((*it)->sameAs(t, unit, considered_, delims)) {
                TextElementsPtr hit = *it;
                elementCache_.erase(it);
                elementCache_.push_back(hit);
                return hit;
            }
        }
    }
    // Bounds are 32-bit offsets, so a text of 2^31 - 1 units or more stops the run fatally.
    if (t.size() >= qsizetype(std::numeric_limits<std::int32_t>::max()))
        fatal(errOutOfMemory, QStringLiteral("The script was stopped: a text is too long to take apart."), site.pos, site.len);

    // One unit of work for every 16 code units scanned.
    spend(t.size() >> 4, site);
    auto elements = std::make_shared<TextElements>();
    elements->text = t;
    elements->unit = unit;
    switch (unit) {
    case Unit::Character: elements->bounds = text::compactGraphemeBoundaries(t, budget(site)); break;
    case Unit::Word: elements->spans = text::words(t, budget(site)); break;
    case Unit::Paragraph: elements->spans = text::paragraphs(t, budget(site)); break;
    case Unit::TextItem:
        elements->considered = considered_;
        elements->spans = text::textItems(t, delims, considered_, budget(site));
        elements->delimiters = std::move(delims);
        break;
    default: break;
    }
    // Short texts are neither kept nor charged; the storage of kept elements is charged once, when
    // they are made.
    if (!keep)
        return elements;
    charge(std::int64_t(elements->bounds.size() * sizeof(std::int32_t) + elements->spans.size() * sizeof(text::Span)), site);
    // With four kept, the least recently used one is dropped before the new one is added.
    if (elementCache_.size() >= kKeptTexts)
        elementCache_.erase(elementCache_.begin());
    elementCache_.push_back(elements);
    return elements;
}

qsizetype Interpreter::characterCountOf(const QString &t, const Expr &site)
{
    // Short texts are counted directly, without building element bounds.
    if (t.size() < kKeptTextLength)
        return text::characterCount(t, budget(site));
    return elementsOf(t, Unit::Character, site)->count();
}

ValueList Interpreter::charactersOf(const QString &t, const Expr &site)
{
    const TextElementsPtr chars = elementsOf(t, Unit::Character, site);
    ValueList out;
    out.reserve(size_t(chars->count()));
    for (qsizetype k = 0; k < chars->count(); ++k) {
        // One step per character; callers charge the storage of the list.
        spend(1, site);
        const text::Span sp = chars->at(k);
        out.push_back(Value::makeText(t.mid(sp.start, sp.length)));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Coercions

QStringList Interpreter::delimiters(const Expr &site)
{
    QStringList out;
    // A list gives each of its items as a delimiter; any other value gives a single delimiter.
    if (tids_.kind == ValueKind::List) {
        for (const Value &v : *tids_.list)
            out.push_back(toText(v, site));
    } else {
        out.push_back(toText(tids_, site));
    }
    return out;
}

QString Interpreter::toText(const Value &v, const Expr &site, int depth)
{
    switch (v.kind) {
    case ValueKind::Text: return v.text;
    case ValueKind::Integer: return QString::number(v.integer);
    case ValueKind::Real: return formatReal(v.real);
    case ValueKind::Boolean: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Missing: return QStringLiteral("missing value");
    case ValueKind::Class: return className(v.classId);
    case ValueKind::List: {
        // Lists nested deeper than kMaxValueDepth stop the run fatally.
        if (depth > kMaxValueDepth)
            fatal(errStackOverflow, QStringLiteral("Stack overflow: the list is nested too deeply."), site.pos, site.len);
        QString delimiter;
        // Items are joined with the first delimiter only, and an empty list of delimiters, or one
        // whose first item is a list, joins with nothing. {1, 2, 3} with delimiters {", "} gives
        // "1, 2, 3".
        if (tids_.kind == ValueKind::List) {
            if (!tids_.list->empty() && (*tids_.list)[0].kind != ValueKind::List)
                delimiter = toText((*tids_.list)[0], site, depth + 1);
        } else {
            delimiter = toText(tids_, site, depth + 1);
        }
        QString out;
        bool first = true;
        for (const Value &item : *v.list) {
            // One step per item, plus one for every 16 units of its text.
            spend(1 + (item.text.size() >> 4), site);
            if (!first)
                out += delimiter;
            first = false;
            out += toText(item, site, depth + 1);
            // Once the text passes half the memory budget in units, its bytes alone are more than
            // the budget, so this charge stops the join before it grows any further.
            if (out.size() > (limits_.maxMemoryBytes / 2))
                charge(std::int64_t(out.size()) * 2, site);
        }
        // The finished text's bytes are charged once.
        charge(std::int64_t(out.size()) * 2, site);
        return out;
    }
    case ValueKind::NoValue:
    case ValueKind::Script:
        break;
    }
    cantMake(v, QStringLiteral("text"), site);
}

// A list of one item stands for that item, however deeply it is wrapped.
const Value &Interpreter::unwrapped(const Value &v, const Expr &site)
{
    const Value *inner = &v;
    // {{5}} stands for 5; an empty list, or one with several items, stays a list.
    while (inner->kind == ValueKind::List && inner->list->size() == 1) {
        spend(1, site);
        inner = &inner->list->front();
    }
    return *inner;
}

Value Interpreter::toNumber(const Value &value, const Expr &site)
{
    const Value &v = unwrapped(value, site);
    switch (v.kind) {
    case ValueKind::Integer:
    case ValueKind::Real:
        return v;
    case ValueKind::Text: {
        Value out;
        // Texts must parse as numbers; booleans, lists of several items and other kinds fail.
        if (parseNumber(v.text, out))
            return out;
        break;
    }
    default:
        break;
    }
    cantMake(v, QStringLiteral("number"), site);
}

std::int64_t Interpreter::toInteger(const Value &value, const Expr &site)
{
    const Value &v = unwrapped(value, site);
    // Unlike toNumber, booleans give 1 and 0.
    if (v.kind == ValueKind::Boolean)
        return v.boolean ? 1 : 0;
    if (v.kind == ValueKind::Text) {
        Value n;
        // A text is parsed, then converted as the number it holds: "2.5" gives 2.
        if (parseNumber(v.text, n))
            return toInteger(n, site);
        cantMake(v, QStringLiteral("integer"), site);
    }
    if (v.kind == ValueKind::Integer)
        return v.integer;
    if (v.kind == ValueKind::Real) {
        // Reals round half to even, so 2.5 gives 2 and 3.5 gives 4; values outside kMinInteger to
        // kMaxInteger, and NaN, fail.
        const double r = roundHalfEven(v.real);
        if (r > double(kMaxInteger) || r < double(kMinInteger) || std::isnan(r))
            cantMake(v, QStringLiteral("integer"), site);
        return std::int64_t(r);
    }
    cantMake(v, QStringLiteral("integer"), site);
}

double Interpreter::toReal(const Value &v, const Expr &site)
{
    return toNumber(v, site).toDouble();
}

bool Interpreter::toBoolean(const Value &value, const Expr &site)
{
    const Value &v = unwrapped(value, site);
    switch (v.kind) {
    case ValueKind::Boolean:
        return v.boolean;
    case ValueKind::Text:
        // Apart from booleans, only the texts "true" and "false" in any case and the integers 0
        // and 1 are accepted; 2 fails.
        if (v.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    case ValueKind::Integer:
        if (v.integer == 0 || v.integer == 1)
            return v.integer == 1;
        break;
    default:
        break;
    }
    cantMake(v, QStringLiteral("boolean"), site);
}

Value Interpreter::coerce(const Value &v, ClassId to, const Expr &site)
{
    switch (to) {
    case ClassId::Text:
        if (v.kind == ValueKind::Text)
            return v;
        // A text is returned unchanged; anything else goes through toText.
        return Value::makeText(toText(v, site));
    case ClassId::Integer:
        return Value::makeInteger(toInteger(v, site));
    case ClassId::Real:
        return Value::makeReal(toReal(v, site));
    case ClassId::Number:
        return toNumber(v, site);
    case ClassId::Boolean:
        return Value::makeBoolean(toBoolean(v, site));
    case ClassId::List:
        if (v.kind == ValueKind::List)
            return v;
        // A single value becomes a list of one, charged as one item.
        chargeItems(1, site);
        return Value::makeList({v});
    case ClassId::Character: {
        const QString t = toText(v, site);
        // Only a text of exactly one character can become a character.
        if (characterCountOf(t, site) != 1)
            cantMake(v, QStringLiteral("character"), site);
        return Value::makeText(t);
    }
    case ClassId::Class:
        if (v.kind == ValueKind::Class)
            return v;
        break;
    case ClassId::Record:
        // Records fail with their own message instead of the usual coercion message.
        fail(errCoercion, QStringLiteral("Records are not supported."), site);
    default:
        break;
    }
    cantMake(v, className(to), site);
}

Value Interpreter::deepCopy(const Value &v, const Expr &site, int depth)
{
    // Only lists are copied; other values are returned as they are.
    if (v.kind != ValueKind::List)
        return v;
    if (depth > kMaxValueDepth)
        fatal(errStackOverflow, QStringLiteral("Stack overflow: the list is nested too deeply."), site.pos, site.len);
    // Each list is charged for its items as it is copied. A sublist that appears twice is copied,
    // and charged, twice, so the memory budget stops copies of heavily shared lists.
    chargeItems(std::int64_t(v.list->size()), site);
    ValueList items;
    items.reserve(v.list->size());
    for (const Value &item : *v.list)
        items.push_back(deepCopy(item, site, depth + 1));
    return Value::makeList(std::move(items));
}

// ---------------------------------------------------------------------------
// Comparisons

// Lists share their sublists, so a value may reach far more items than the
// run ever made: {a, a} nested 60 times reaches 2^60. Walks that must visit
// every path charge each item they look at; this one looks into each list
// once, and needs no depth limit, so no list can ever come to hold itself.
bool Interpreter::reaches(const Value &v, const ValueList *target, const Expr &site)
{
    if (v.kind != ValueKind::List)
        return false;
    // An explicit stack replaces recursion, so nesting of any depth is walked without growing the
    // native stack.
    std::vector<const ValueList *> pending{v.list.get()};
    std::unordered_set<const ValueList *> seen;
    while (!pending.empty()) {
        const ValueList *list = pending.back();
        pending.pop_back();
        if (list == target)
            return true;
        // Each list looked into costs one unit of work per item.
        spend(std::int64_t(list->size()), site);
        for (const Value &item : *list)
            if (item.kind == ValueKind::List && seen.insert(item.list.get()).second)
                pending.push_back(item.list.get());
    }
    return false;
}

bool Interpreter::valuesEqual(const Value &a, const Value &b, const Expr &site, int depth)
{
    // Numbers compare by value across kinds, so 1 = 1.0 is true. Other kinds must match, so "1" =
    // 1 is false.
    if (a.isNumber() && b.isNumber())
        return a.toDouble() == b.toDouble();
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    // Texts compare under the current considering attributes.
    case ValueKind::Text: return text::equals(a.text, b.text, considered_, budget(site));
    case ValueKind::Boolean: return a.boolean == b.boolean;
    case ValueKind::Class: return a.classId == b.classId;
    case ValueKind::List: {
        // A list is equal to itself without being walked.
        if (a.list == b.list)
            return true;
        // Lists of different lengths, or lists nested deeper than kMaxValueDepth, are unequal.
        if (a.list->size() != b.list->size() || depth > kMaxValueDepth)
            return false;
        for (size_t k = 0; k < a.list->size(); ++k) {
            spend(1, site);
            if (!valuesEqual((*a.list)[k], (*b.list)[k], site, depth + 1))
                return false;
        }
        return true;
    }
    default:
        return true;   // missing value, no value, script
    }
}

int Interpreter::compareValues(const Value &a, const Value &b, const Expr &site)
{
    // The left operand decides. A number on the left turns the right side into a real, and a text
    // on the left turns it into text, so 10 < "9" compares numbers and "10" < 9 compares texts.
    if (a.isNumber()) {
        const double x = a.toDouble(), y = toReal(b, site);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind == ValueKind::Text)
        return text::compare(a.text, toText(b, site), considered_, budget(site));
    // Any other left operand, such as a list or a boolean, gives a non-fatal error.
    fail(errCoercion, QStringLiteral("Can’t compare %1 with %2.").arg(shortForm(a), shortForm(b)), site);
}

bool Interpreter::containsValue(const Value &container, const Value &part, const Expr &site)
{
    // A text container is searched for the part as a substring, under the current attributes.
    if (container.kind == ValueKind::Text)
        return text::contains(container.text, toText(part, site), considered_, budget(site));
    // Otherwise both sides become lists, and the part must appear as a run of consecutive items:
    // {1, 2, 3} contains {2, 3} and contains 2, but does not contain {1, 3}.
    const Value whole = coerce(container, ClassId::List, site);
    const Value sub = coerce(part, ClassId::List, site);
    const ValueList &h = *whole.list, &n = *sub.list;
    if (n.empty())
        return true;
    for (size_t start = 0; start + n.size() <= h.size(); ++start) {
        // One step per start position and per item compared, so the cost in steps is at most about
        // the product of the two lengths.
        spend(1, site);
        bool all = true;
        for (size_t k = 0; k < n.size() && all; ++k) {
            spend(1, site);
            all = valuesEqual(h[start + k], n[k], site);
        }
        if (all)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Expressions

Value Interpreter::eval(const Expr &e, Frame &frame)
{
    const DepthGuard guard(evalDepth_);
    // Checked after the guard has counted this call, so the 3001st nested eval stops the run
    // fatally.
    if (evalDepth_ > kMaxEvalDepth)
        fatal(errStackOverflow, QStringLiteral("Stack overflow: the script nests too deeply."), e.pos, e.len);

    switch (e.kind) {
    case ExprKind::Literal:
        return e.literal;
    case ExprKind::ListLiteral: {
        // Charged for one item more than the kids, for the list itself; the kids are evaluated
        // left to right.
        chargeItems(std::int64_t(e.kids.size()) + 1, e);
        ValueList items;
        items.reserve(e.kids.size());
        for (const ExprPtr &k : e.kids)
            items.push_back(eval(*k, frame));
        return Value::makeList(std::move(items));
    }
    case ExprKind::Var:
        return readVariable(e.name, frame, e);
    case ExprKind::MyVar: {
        // my x reads a property first, then a global that holds a value, whatever the frame
        // declares.
        if (const Value *p = properties_.find(e.name))
            return *p;
        if (const Value *g = globals_.find(e.name); g && g->kind != ValueKind::NoValue)
            return *g;
        fail(errNotDefined, QStringLiteral("The variable %1 is not defined.").arg(e.name), e);
    }
    case ExprKind::Me:
        return Value::makeScript();
    case ExprKind::Tid:
        return tids_;
    case ExprKind::Result:
        // result is undefined until a statement sets it in this frame; each handler call starts
        // with a frame of its own.
        if (frame.result.kind == ValueKind::NoValue)
            fail(errNotDefined, QStringLiteral("The variable result is not defined."), e);
        return frame.result;
    case ExprKind::Negate: {
        const Value v = toNumber(eval(*e.kids[0], frame), *e.kids[0]);
        return v.kind == ValueKind::Integer ? Value::makeNumber(-v.integer) : Value::makeReal(-v.real);
    }
    case ExprKind::Not:
        return Value::makeBoolean(!toBoolean(eval(*e.kids[0], frame), *e.kids[0]));
    case ExprKind::And:
        // and stops at a false left side and or at a true one, so the right side is evaluated only
        // when needed; each side that is evaluated must convert to a boolean.
        if (!toBoolean(eval(*e.kids[0], frame), *e.kids[0]))
            return Value::makeBoolean(false);
        return Value::makeBoolean(toBoolean(eval(*e.kids[1], frame), *e.kids[1]));
    case ExprKind::Or:
        if (toBoolean(eval(*e.kids[0], frame), *e.kids[0]))
            return Value::makeBoolean(true);
        return Value::makeBoolean(toBoolean(eval(*e.kids[1], frame), *e.kids[1]));
    case ExprKind::Binary:
        return evalBinary(e, frame);
    case ExprKind::Coerce:
        return coerce(eval(*e.kids[0], frame), e.classId, e);
    case ExprKind::Element:
        return evalElement(e, frame);
    case ExprKind::EndRef: {
        // end of a list is its last item and beginning its first; on a text they are its last or
        // first character. An empty text or list, or any other value, gives a non-fatal error.
        const Value c = eval(*e.kids[0], frame);
        if (c.kind == ValueKind::List && !c.list->empty())
            return e.flag ? c.list->back() : c.list->front();
        if (c.kind == ValueKind::Text && !c.text.isEmpty()) {
            const TextElementsPtr chars = elementsOf(c.text, Unit::Character, e);
            const text::Span sp = chars->at(e.flag ? chars->count() - 1 : 0);
            return Value::makeText(c.text.mid(sp.start, sp.length));
        }
        fail(errNoSuchObject, QStringLiteral("Can’t get %1 of %2.").arg(e.flag ? QStringLiteral("end") : QStringLiteral("beginning"), shortForm(c)), e);
    }
    case ExprKind::Property:
        return evalProperty(e, frame);
    case ExprKind::Call:
        return callHandler(e, frame);
    case ExprKind::Count: {
        const Value v = eval(*e.kids[0], frame);
        // Texts count their characters and lists their outer items; other values give a non-fatal
        // error.
        if (v.kind == ValueKind::Text)
            return Value::makeInteger(characterCountOf(v.text, e));
        if (v.kind == ValueKind::List)
            return Value::makeInteger(std::int64_t(v.list->size()));
        fail(errNoSuchObject, QStringLiteral("Can’t count %1.").arg(shortForm(v)), e);
    }
    case ExprKind::Offset: {
        const QString needle = toText(eval(*e.kids[0], frame), *e.kids[0]);
        const QString hay = toText(eval(*e.kids[1], frame), *e.kids[1]);
        spend(hay.size() >> 4, e);
        // Short texts use text::offset directly. Offsets are 1-based, and 0 means no match.
        if (hay.size() < kKeptTextLength)
            return Value::makeInteger(text::offset(needle, hay, considered_, budget(e)));
        qsizetype length = 0;
        const qsizetype at = text::find(hay, needle, 0, considered_, length, budget(e));
        if (at < 0)
            return Value::makeInteger(0);
        // As for short texts, count the characters of the text before the
        // match: a match inside a character leaves that character's first
        // part as characters of its own.
        const TextElementsPtr chars = elementsOf(hay, Unit::Character, e);
        // k is the index of the character that holds the start of the match; the units from that
        // character's start to the match are counted as characters and added, then 1 for 1-basing.
        // A match at the start of the third character gives 2 + 0 + 1 = 3.
        const qsizetype k = chars->indexAt(at);
        const qsizetype start = chars->at(k).start;
        return Value::makeInteger(k + text::characterCount(QStringView(hay).mid(start, at - start), budget(e)) + 1);
    }
    case ExprKind::AsciiCharacter: {
        const std::int64_t n = toInteger(eval(*e.kids[0], frame), *e.kids[0]);
        // Only 0 to 255 are accepted, read through the Mac Roman table.
        if (n < 0 || n > 255)
            fail(errCoercion, QStringLiteral("Can’t make %1 into an ASCII character.").arg(n), e);
        const char32_t cp = text::fromMacRoman(int(n));
        return Value::makeText(QString::fromUcs4(&cp, 1));
    }
    case ExprKind::AsciiNumber: {
        const QString t = toText(eval(*e.kids[0], frame), *e.kids[0]);
        if (t.isEmpty())
            fail(errCoercion, QStringLiteral("Can’t get the ASCII number of an empty text."), e);
        // The first character is taken, with a surrogate pair joined into one code point.
        const char32_t cp = t[0].isHighSurrogate() && t.size() > 1 ? QChar::surrogateToUcs4(t[0], t[1]) : t[0].unicode();
        const int code = text::toMacRoman(cp);
        // A code point with no Mac Roman code fails, and the message shows it whole, as one or two
        // units.
        if (code < 0)
            fail(errCoercion, QStringLiteral("“%1” has no ASCII number.").arg(t.left(t[0].isHighSurrogate() ? 2 : 1)), e);
        return Value::makeInteger(code);
    }
    case ExprKind::CharacterId: {
        const Value v = eval(*e.kids[0], frame);
        ValueList single;
        const ValueList *codes = &single;
        // A list gives one character per item, all joined into one text; a single value gives one
        // character.
        if (v.kind == ValueKind::List)
            codes = v.list.get();
        else
            single.push_back(v);
        QString out;
        for (const Value &c : *codes) {
            spend(1, e);
            const std::int64_t n = toInteger(c, *e.kids[0]);
            // Only valid code points are accepted: 0 to 0x10FFFF, leaving out the surrogate range
            // 0xD800 to 0xDFFF.
            if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
                fail(errCoercion, QStringLiteral("Can’t make character id %1.").arg(n), e);
            const char32_t cp = char32_t(n);
            out += QString::fromUcs4(&cp, 1);
        }
        // The text's bytes are charged once it is built.
        charge(out.size() * 2, e);
        return Value::makeText(out);
    }
    case ExprKind::Round: {
        const Value v = toNumber(eval(*e.kids[0], frame), *e.kids[0]);
        // Integers are already round.
        if (v.kind == ValueKind::Integer)
            return v;
        double r = v.real;
        switch (Rounding(e.op)) {
        case Rounding::ToNearest: r = roundHalfEven(r); break;
        case Rounding::Up: r = std::ceil(r); break;
        case Rounding::Down: r = std::floor(r); break;
        case Rounding::TowardZero: r = std::trunc(r); break;
        // ToNearest rounds half to even (2.5 gives 2); AsTaughtInSchool rounds half away from zero
        // (2.5 gives 3 and -2.5 gives -3).
        case Rounding::AsTaughtInSchool: r = std::round(r); break;
        }
        // Results beyond ±9×10^15 stay real; inside that range, which lies below 2^53, every
        // integer is exact as a double and fits an int64.
        if (r > 9.0e15 || r < -9.0e15)
            return Value::makeReal(r);
        return Value::makeNumber(std::int64_t(r));
    }
    case ExprKind::Outside:
        // Outside commands give a non-fatal error that names the command.
        fail(errNotSupported,
             QStringLiteral("“%1” is not supported: scripts here work on text only.").arg(e.name), e);
    }
    return Value();
}

Value Interpreter::evalBinary(const Expr &e, Frame &frame)
{
    const BinOp op = e.binOp();
    // Both operands are evaluated, the left one first, before any operator runs.
    const Value a = eval(*e.kids[0], frame);
    const Value b = eval(*e.kids[1], frame);
    const Expr &site = e;
    // Searches and comparisons run over the whole of long texts.
    spend((a.text.size() + b.text.size()) >> 4, site);
    switch (op) {
    case BinOp::Concat: {
        // A text on the left gives a text: "a" & 1 gives "a1". Otherwise the result is a list,
        // with the items of list operands spread into it: 1 & "a" gives {1, "a"} and {1} & {2, 3}
        // gives {1, 2, 3}.
        if (a.kind == ValueKind::Text) {
            const QString right = b.kind == ValueKind::Text ? b.text : toText(b, *e.kids[1]);
            // Charged as the UTF-16 bytes of both parts.
            charge(std::int64_t(a.text.size() + right.size()) * 2, site);
            return Value::makeText(text::concatenated(a.text, right, budget(site)));
        }
        const size_t left = a.kind == ValueKind::List ? a.list->size() : 1;
        const size_t right = b.kind == ValueKind::List ? b.list->size() : 1;
        chargeItems(std::int64_t(left + right), site);
        ValueList items;
        items.reserve(left + right);
        if (a.kind == ValueKind::List)
            items = *a.list;
        else
            items.push_back(a);
        if (b.kind == ValueKind::List)
            items.insert(items.end(), b.list->begin(), b.list->end());
        else
            items.push_back(b);
        return Value::makeList(std::move(items));
    }
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: {
        const Value x = toNumber(a, *e.kids[0]), y = toNumber(b, *e.kids[1]);
        // Two integers give an integer through makeNumber; a real on either side gives a real.
        if (x.kind == ValueKind::Integer && y.kind == ValueKind::Integer) {
            const std::int64_t r = op == BinOp::Add ? x.integer + y.integer
                                 : op == BinOp::Sub ? x.integer - y.integer
                                                    : x.integer * y.integer;
            return Value::makeNumber(r);
        }
        const double p = x.toDouble(), q = y.toDouble();
        return Value::makeReal(op == BinOp::Add ? p + q : op == BinOp::Sub ? p - q : p * q);
    }
    case BinOp::Div: {
        const Value x = toNumber(a, *e.kids[0]), y = toNumber(b, *e.kids[1]);
        // A zero divisor gives a non-fatal error. / always gives a real, so 6 / 3 gives 2.0.
        if (y.toDouble() == 0)
            fail(errDivideByZero, QStringLiteral("Can’t divide %1 by zero.").arg(displayForm(x)), site);
        return Value::makeReal(x.toDouble() / y.toDouble());
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
        const Value x = toNumber(a, *e.kids[0]), y = toNumber(b, *e.kids[1]);
        if (y.toDouble() == 0)
            fail(errDivideByZero, QStringLiteral("Can’t divide %1 by zero.").arg(displayForm(x)), site);
        if (x.kind == ValueKind::Integer && y.kind == ValueKind::Integer)
            return Value::makeNumber(op == BinOp::IntDiv ? x.integer / y.integer : x.integer % y.integer);
        if (op == BinOp::IntDiv) {
            // For reals, div truncates the quotient and stays real past ±9×10^15; mod uses fmod,
            // whose result takes the sign of the dividend.
            const double q = std::trunc(x.toDouble() / y.toDouble());
            if (std::fabs(q) > 9.0e15)
                return Value::makeReal(q);
            return Value::makeNumber(std::int64_t(q));
        }
        return Value::makeReal(std::fmod(x.toDouble(), y.toDouble()));
    }
    case BinOp::Pow: {
        const double r = std::pow(toReal(a, *e.kids[0]), toReal(b, *e.kids[1]));
        // The result is always real; a NaN or infinite result fails, as (-8) ^ (1 / 3) does.
        if (std::isnan(r) || std::isinf(r))
            fail(errCoercion, QStringLiteral("The result of %1 ^ %2 is not a number.").arg(displayForm(a), displayForm(b)), site);
        return Value::makeReal(r);
    }
    case BinOp::Eq: return Value::makeBoolean(valuesEqual(a, b, site));
    case BinOp::Ne: return Value::makeBoolean(!valuesEqual(a, b, site));
    case BinOp::Lt: return Value::makeBoolean(compareValues(a, b, site) < 0);
    case BinOp::Gt: return Value::makeBoolean(compareValues(a, b, site) > 0);
    case BinOp::Le: return Value::makeBoolean(compareValues(a, b, site) <= 0);
    case BinOp::Ge: return Value::makeBoolean(compareValues(a, b, site) >= 0);
    case BinOp::Contains: return Value::makeBoolean(containsValue(a, b, site));
    case BinOp::NotContains: return Value::makeBoolean(!containsValue(a, b, site));
    // in swaps the sides of contains.
    case BinOp::In: return Value::makeBoolean(containsValue(b, a, site));
    case BinOp::NotIn: return Value::makeBoolean(!containsValue(b, a, site));
    case BinOp::StartsWith:
    case BinOp::EndsWith: {
        const bool starts = op == BinOp::StartsWith;
        // A text on the left is tested as text; anything else compares lists of items, with single
        // values taken as lists of one, so {1, 2, 3} ends with 3 is true.
        if (a.kind == ValueKind::Text) {
            const QString t = toText(b, *e.kids[1]);
            return Value::makeBoolean(starts ? text::startsWith(a.text, t, considered_, budget(site))
                                             : text::endsWith(a.text, t, considered_, budget(site)));
        }
        const Value whole = coerce(a, ClassId::List, site), part = coerce(b, ClassId::List, site);
        const ValueList &h = *whole.list, &n = *part.list;
        if (n.size() > h.size())
            return Value::makeBoolean(false);
        // Where the part is matched: at the start, or its own length back from the end.
        const size_t base = starts ? 0 : h.size() - n.size();
        for (size_t k = 0; k < n.size(); ++k) {
            spend(1, site);
            if (!valuesEqual(h[base + k], n[k], site))
                return Value::makeBoolean(false);
        }
        return Value::makeBoolean(true);
    }
    }
    return Value();
}

Value Interpreter::evalElement(const Expr &e, Frame &frame)
{
    const Value c = eval(*e.kids[0], frame);
    const Unit unit = e.unit();
    // Every and range name the element in the plural in messages.
    const bool plural = e.selector == Selector::Every || e.selector == Selector::Range;

    // The elements, as spans of the text or items of the list.
    TextElementsPtr spans;
    const ValueList *items = nullptr;
    // Lists have items only, so any other unit of a list fails, and so does any unit of a value
    // that is neither a list nor a text. Texts take any unit, with items read as characters.
    if (c.kind == ValueKind::List && unit == Unit::Item)
        items = c.list.get();
    else if (c.kind == ValueKind::Text)
        spans = elementsOf(c.text, unit, e);
    else
        fail(errNoSuchObject, QStringLiteral("Can’t get %1 of %2.").arg(unitName(unit, plural), shortForm(c)), e);
    const std::int64_t n = items ? std::int64_t(items->size()) : std::int64_t(spans->count());
    auto element = [&](std::int64_t k) -> Value {   // 0-based
        if (items)
            return (*items)[size_t(k)];
        const text::Span sp = spans->at(k);
        return Value::makeText(c.text.mid(sp.start, sp.length));
    };
    // A list of texts holds a small text of its own for every element.
    auto chargeElements = [&](std::int64_t first, std::int64_t last) {   // 0-based, inclusive
        // Lists cost one Value per item, and an empty range costs nothing because last - first + 1
        // is 0.
        if (items || last < first) {
            chargeItems(last - first + 1, e);
            return;
        }
        const text::Span end = spans->at(last);
        // Texts cost a Value and a small text per element, plus the bytes from the first element's
        // start to the last element's end.
        charge((last - first + 1) * std::int64_t(sizeof(Value) + kSmallTextBytes)
                   + (end.start + end.length - spans->at(first).start) * 2,
               e);
    };
    auto resolve = [&](const Expr &indexExpr, std::int64_t &k) {
        k = toInteger(eval(indexExpr, frame), indexExpr);
        const std::int64_t asked = k;
        // Negative indices count from the end: character -2 of "abcde" resolves to 4, which is
        // "d". Zero and indices past either end fail, and the message shows the index as it was
        // asked.
        if (k < 0)
            k = n + k + 1;
        if (k < 1 || k > n)
            fail(errNoSuchObject, QStringLiteral("Can’t get %1 %2 of %3.").arg(unitName(unit, false)).arg(asked).arg(shortForm(c)), e);
    };

    switch (e.selector) {
    case Selector::Every: {
        chargeElements(0, n - 1);
        ValueList out;
        out.reserve(size_t(n));
        for (std::int64_t k = 0; k < n; ++k) {
            spend(1, e);
            out.push_back(element(k));
        }
        return Value::makeList(std::move(out));
    }
    case Selector::Middle:
        if (n == 0)
            fail(errNoSuchObject, QStringLiteral("Can’t get middle %1 of %2.").arg(unitName(unit, false), shortForm(c)), e);
        // The 0-based index is (n + 1) / 2 - 1: the 2nd of 4 and the 3rd of 5; an empty container
        // fails.
        return element((n + 1) / 2 - 1);
    case Selector::Index: {
        std::int64_t k;
        resolve(*e.kids[1], k);
        return element(k - 1);
    }
    case Selector::Range: {
        std::int64_t i, j;
        resolve(*e.kids[1], i);
        resolve(*e.kids[2], j);
        // Reversed ends are swapped, so items 3 thru 1 give the same as items 1 thru 3.
        if (i > j)
            std::swap(i, j);
        // A range of text gives one text, from the first character's start to the last character's
        // end: text 2 thru 4 of "hello" is "ell".
        if (unit == Unit::Text && !items) {
            const qsizetype from = spans->at(i - 1).start;
            const text::Span last = spans->at(j - 1);
            const qsizetype to = last.start + last.length;
            charge((to - from) * 2, e);
            return Value::makeText(c.text.mid(from, to - from));
        }
        // Other ranges give a list of elements, so words 1 thru 2 gives a list of two texts.
        chargeElements(i - 1, j - 1);
        ValueList out;
        out.reserve(size_t(j - i + 1));
        for (std::int64_t k = i; k <= j; ++k) {
            spend(1, e);
            out.push_back(element(k - 1));
        }
        return Value::makeList(std::move(out));
    }
    }
    return Value();
}

Value Interpreter::evalProperty(const Expr &e, Frame &frame)
{
    const Value v = eval(*e.kids[0], frame);
    switch (Prop(e.op)) {
    case Prop::Length:
        // The same as count: the characters of a text or the outer items of a list.
        if (v.kind == ValueKind::Text)
            return Value::makeInteger(characterCountOf(v.text, e));
        if (v.kind == ValueKind::List)
            return Value::makeInteger(std::int64_t(v.list->size()));
        fail(errNoSuchObject, QStringLiteral("Can’t get length of %1.").arg(shortForm(v)), e);
    case Prop::Class:
        return Value::makeClass(classOf(v));
    case Prop::Id: {
        const QString t = toText(v, *e.kids[0]);
        // Charged per code unit, which is never fewer than the number of code points.
        chargeItems(t.size(), e);
        ValueList codes;
        for (char32_t cp : t.toUcs4())
            codes.push_back(Value::makeInteger(cp));
        // One code point gives an integer, and any other count gives a list, which is empty for an
        // empty text.
        if (codes.size() == 1)
            return codes[0];
        return Value::makeList(std::move(codes));
    }
    case Prop::Reverse: {
        chargeCopy(v, e);
        // reverse always gives a list: a text gives its characters in reverse order, so "abc"
        // gives {"c", "b", "a"}, and other single values give a list of one.
        ValueList out = v.kind == ValueKind::Text ? charactersOf(v.text, e)
                        : v.kind == ValueKind::List ? *v.list
                                                    : ValueList{v};
        std::reverse(out.begin(), out.end());
        return Value::makeList(std::move(out));
    }
    case Prop::Rest: {
        chargeCopy(v, e);
        ValueList out = v.kind == ValueKind::Text ? charactersOf(v.text, e)
                        : v.kind == ValueKind::List ? *v.list
                                                    : ValueList{v};
        // rest of an empty list or text fails; rest of "abc" is {"b", "c"}.
        if (out.empty())
            fail(errNoSuchObject, QStringLiteral("Can’t get rest of %1.").arg(shortForm(v)), e);
        out.erase(out.begin());
        return Value::makeList(std::move(out));
    }
    case Prop::Contents:
        return v;
    case Prop::QuotedForm: {
        const QString t = toText(v, *e.kids[0]);
        // Each ' becomes '\'' (four units), and the whole is put between quotes.
        const qsizetype quotes = t.count(QLatin1Char('\''));
        // Charged for the quoted length: it's gives 4 + 3 + 2 = 9 units, written as 'it'\''s'.
        charge(std::int64_t(t.size() + 3 * quotes + 2) * 2, e);
        QString out;
        out.reserve(t.size() + 3 * quotes + 2);
        out += QLatin1Char('\'');
        for (QChar ch : t) {
            if (ch == QLatin1Char('\''))
                out += QLatin1String("'\\''");
            else
                out += ch;
        }
        out += QLatin1Char('\'');
        return Value::makeText(std::move(out));
    }
    }
    return Value();
}

Value Interpreter::callHandler(const Expr &e, Frame &frame)
{
    // Looked up by the call's lower-cased name.
    const Handler *h = program_.handlerByName.value(e.name, nullptr);
    if (!h)
        fail(errNotUnderstood, QStringLiteral("«script» doesn’t understand the “%1” message.").arg(e.name), e);
    // The argument count is checked before any argument is evaluated, and a mismatch gives a
    // non-fatal error.
    if (qsizetype(e.kids.size()) != h->params.size())
        fail(errParameters,
             QStringLiteral("The handler “%1” takes %2 parameters, but %3 were given.")
                 .arg(h->displayName).arg(h->params.size()).arg(e.kids.size()),
             e);
    std::vector<Value> args;
    args.reserve(e.kids.size());
    // Arguments are evaluated left to right, in the caller's frame.
    for (const ExprPtr &k : e.kids)
        args.push_back(eval(*k, frame));
    return runHandler(*h, std::move(args), &e);
}

Value Interpreter::runHandler(const Handler &h, std::vector<Value> args, const Expr *site)
{
    const DepthGuard guard(callDepth_);
    // Going past the call depth limit is fatal. The error's position is the call site, or the
    // handler itself for the run handler, which has no call site.
    if (callDepth_ > limits_.maxCallDepth)
        fatal(errStackOverflow,
              QStringLiteral("Stack overflow: handlers called each other more than %1 deep.").arg(limits_.maxCallDepth),
              site ? site->pos : h.pos, site ? site->len : h.len);
    // A new frame holds only the parameters as locals, so the caller's locals are not visible
    // inside the handler.
    Frame f;
    f.handler = &h;
    for (qsizetype k = 0; k < h.params.size() && size_t(k) < args.size(); ++k)
        f.locals.insert(h.params[k], std::move(args[size_t(k)]));
    // A return gives its value; otherwise the call gives the result of the handler's last
    // statement.
    if (execBlock(h.body, f) == Flow::Return)
        return std::move(returnValue_);
    return f.result;
}

} // namespace quillon::applescript
