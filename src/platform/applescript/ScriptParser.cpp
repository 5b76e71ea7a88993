/*
 * Turns script source into a Program tree. parseProgram first lexes the source into tokens under a
 * CompileBudget, then runs a recursive-descent Parser that walks those tokens with a single
 * cursor. Top-level parsing splits the stream into handlers, properties and statements. Statements
 * recurse into blocks and expressions, and expressions descend a precedence ladder from `or` down
 * to primaries. Each node comes from the Program's own allocator and is charged to the budget
 * first; NestGuard and finish() bound recursion depth and expression-tree depth. Parse errors are
 * thrown as ParseFailure and turned into a SyntaxError in parseProgram, and two mode flags
 * (inTarget_, noInContainer_) change which words end an expression.
 */
#include "platform/applescript/ScriptParser.h"

#include "platform/applescript/ScriptBudget.h"
#include "platform/applescript/ScriptLexer.h"

#include <cmath>

namespace quillon::applescript {

namespace {

// Counted by NestGuard. Every parseBlock, parseStatement, parseExpr and parsePrimary call, and
// each `not`, `^`, unary minus or possessive step, takes one level, so a parenthesised
// sub-expression uses at least two levels.
constexpr int kMaxNesting = 200;      // brackets, blocks and operator chains
// Enforced in finish(): a leaf has depth 1 and each node is one more than its deepest child.
// Left-associative chains grow in a loop rather than by recursion, so only this limit stops them:
// in `1 + 1 + …`, the k-th operator makes depth k+1, so the 400th `+` fails.
constexpr int kMaxExprDepth = 400;    // depth of one expression tree
// What a node holds, in the arena and on the heap (its name, its children,
// its place in a list), as charged to the compile's budget.
constexpr std::int64_t kExprBytes = sizeof(Expr) + 64;
// Charged in stmt() for every statement node, just as kExprBytes is charged in node() for every
// expression node.
constexpr std::int64_t kStmtBytes = sizeof(Stmt) + 64;
constexpr std::int64_t kHandlerBytes = sizeof(Handler) + 512;   // and its names, scopes and table entry

// The only exception the parser throws for a syntax error; parseProgram catches it and copies the
// error out. It is a different type from CompileStop, so the two are handled separately there.
struct ParseFailure
{
    SyntaxError error;
};

// Holds one parse: the token stream by value, the cursor i_, the nesting and loop counters, the
// expression-mode flags and the scope sets currently in use. parse() must be the first call,
// because node() and stmt() allocate through program_.
class Parser
{
public:
    // src_ is only a view. Token positions index into it, and literalText may point text values
    // straight into it, so the caller keeps the source alive.
    Parser(QStringView src, std::vector<Token> tokens, CompileBudget &budget)
        : src_(src), toks_(std::move(tokens)), budget_(budget)
    {
    }

    void parse(Program &program);
    // Lets parseProgram read where the cursor stood when a CompileStop interrupted parsing.
    const Token &current() const { return cur(); }

private:
    // Tokens
    const Token &cur() const { return toks_[i_]; }
    // Any index past the end is clamped to the last token, so lookahead past the stream keeps
    // returning that token instead of reading out of range; toks_ must not be empty.
    const Token &at(size_t k) const { return toks_[std::min(k, toks_.size() - 1)]; }
    const Token &peek(size_t off = 1) const { return at(i_ + off); }
    // Matches only plain Word tokens, so a bar-quoted word never counts as a keyword.
    bool isKw(Kw kw, size_t off = 0) const
    {
        const Token &t = at(i_ + off);
        return t.type == Tok::Word && t.kw == kw;
    }
    // Consumes the token only on a match, so callers can try several keywords in turn.
    bool accept(Kw kw)
    {
        if (!isKw(kw))
            return false;
        ++i_;
        return true;
    }
    bool acceptTok(Tok type)
    {
        if (cur().type != type)
            return false;
        ++i_;
        return true;
    }
    // End counts as a line end, so the last line of a script needs no trailing newline.
    bool atEol() const { return cur().type == Tok::Newline || cur().type == Tok::End; }
    bool isWordText(const Token &t, const char *lower) const;
    // A bar word is always an identifier; a plain word is one only when isSoftKeyword accepts its
    // keyword code.
    bool isIdent(const Token &t) const
    {
        return t.type == Tok::BarWord || (t.type == Tok::Word && isSoftKeyword(t.kw));
    }
    // Tells whether the token can begin an argument. Command words in parseOutside and `count` use
    // it to decide whether an operand follows.
    bool startsTerm(const Token &t) const;
    bool startsIndex(const Token &t) const;
    QString identName(const Token &t) const;
    QString describe(const Token &t) const;

    // Every failure carries the position and length of a token, by default the current one; plain
    // failures use -2740 and "Expected … but found …" failures use -2741.
    [[noreturn]] void fail(const QString &message, int number = -2740) const { failAt(cur(), message, number); }
    [[noreturn]] void failAt(const Token &t, const QString &message, int number = -2740) const
    {
        ParseFailure f;
        f.error.number = number;
        f.error.message = message;
        f.error.pos = t.pos;
        f.error.len = t.len;
        throw f;
    }
    [[noreturn]] void expected(const QString &what) const
    {
        fail(QStringLiteral("Expected %1 but found %2.").arg(what, describe(cur())), -2741);
    }
    void expectKw(Kw kw, const char *word)
    {
        if (!accept(kw))
            expected(QStringLiteral("“%1”").arg(QLatin1String(word)));
    }
    void expectTok(Tok type, const char *text)
    {
        if (!acceptTok(type))
            expected(QStringLiteral("“%1”").arg(QLatin1String(text)));
    }
    // Consumes a single newline but leaves End in place, so every enclosing loop still sees End
    // and stops.
    void expectEol()
    {
        if (cur().type == Tok::Newline) {
            ++i_;
            return;
        }
        if (cur().type != Tok::End)
            expected(QStringLiteral("end of line"));
    }
    void skipNewlines()
    {
        while (cur().type == Tok::Newline)
            ++i_;
    }

    // Nodes
    ExprPtr node(ExprKind kind, size_t startTok) const
    {
        // The budget is charged before the node is made, so every Expr counts against the compile
        // whether or not the parse later keeps it.
        budget_.charge(kExprBytes);
        auto e = program_->make<Expr>();
        e->kind = kind;
        // Only the start position is set here; finish() fills in len and depth once the node's
        // last token has been consumed.
        e->pos = at(startTok).pos;
        return e;
    }
    // len runs from e->pos to the end of the last consumed token. For `1 + 2` at offsets 0 to 4,
    // e->pos is 0 and the last token `2` sits at 4 with length 1, so len is 5.
    ExprPtr finish(ExprPtr e) const
    {
        const Token &last = at(i_ > 0 ? i_ - 1 : 0);
        e->len = std::max(0, last.pos + last.len - e->pos);
        int d = 0;
        for (const ExprPtr &k : e->kids)
            if (k)
                d = std::max(d, k->depth);
        e->depth = d + 1;
        // Checked on every finished node, so the tree is cut off at the first node that goes past
        // the limit.
        if (e->depth > kMaxExprDepth)
            fail(QStringLiteral("This expression is nested too deeply."));
        return e;
    }
    StmtPtr stmt(StmtKind kind, size_t startTok) const
    {
        budget_.charge(kStmtBytes);
        auto s = program_->make<Stmt>();
        s->kind = kind;
        s->pos = at(startTok).pos;
        return s;
    }
    // Uses the same span rule as finish() but has no depth check; statement nesting is limited by
    // NestGuard instead.
    void finishStmt(Stmt &s) const
    {
        const Token &last = at(i_ > 0 ? i_ - 1 : 0);
        s.len = std::max(0, last.pos + last.len - s.pos);
    }

    // RAII counter for recursion depth: the constructor raises nesting_ and fails past
    // kMaxNesting, and the destructor lowers it on every normal return path.
    struct NestGuard
    {
        explicit NestGuard(Parser &p) : p(p)
        {
            if (++p.nesting_ > kMaxNesting)
                p.fail(QStringLiteral("The script is nested too deeply."));
        }
        ~NestGuard() { --p.nesting_; }
        Parser &p;
    };

    // Top level and statements
    void parseHandler(Program &program);
    void parseProperty(Program &program);
    // The flags add `else` or `on error` as block terminators on top of `end` and end of script;
    // the terminator is never consumed here.
    StmtList parseBlock(bool stopAtElse, bool stopAtOnError);
    void expectEnd(Kw closer, const char *closerText);
    StmtPtr parseStatement();
    StmtPtr parseIf(size_t start);
    StmtPtr parseRepeat(size_t start);
    StmtPtr parseTry(size_t start);
    StmtPtr parseError(size_t start);
    StmtPtr parseConsidering(size_t start, bool ignoring);
    StmtPtr parseTell(size_t start);
    void parseDeclaration(bool global);
    std::uint32_t parseAttributes();
    void checkTarget(const Expr &e) const;
    void skipOutsideTellBody();

    // Expressions
    ExprPtr parseExpr();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    bool matchComparison(BinOp &op, bool &negate);
    ExprPtr parseAs();
    ExprPtr parseConcat();
    ExprPtr parseAdd();
    ExprPtr parseMul();
    ExprPtr parsePow();
    ExprPtr parseUnary();
    ExprPtr parsePostfix();
    ExprPtr parsePrimary();
    ExprPtr parseIdentifier(size_t start);
    ExprPtr parseListLiteral(size_t start);
    ExprPtr binary(BinOp op, ExprPtr l, ExprPtr r, size_t start);
    bool classFromWord(ClassId &id);
    bool unitWord(Unit &unit, bool &plural);
    ExprPtr parseElementSpec(size_t start);
    ExprPtr attachContainer(ExprPtr e);
    ExprPtr parseOutside(size_t start, bool &matched);
    void skipCommandArguments();
    ExprPtr literalText(size_t tokIndex) const;

    // Token pos/len and innerPos/innerLen index into this view.
    QStringView src_;
    std::vector<Token> toks_;
    // Index of the current token. Every parse routine advances it past exactly what it accepted.
    size_t i_ = 0;
    int nesting_ = 0;
    // Number of repeat bodies enclosing the current point in this scope; `exit` is rejected when
    // it is 0.
    int loopDepth_ = 0;
    bool noInContainer_ = false;   // inside the first parameter of `offset of x in y`
    bool inTarget_ = false;        // a `set` or `tell` target: `to` ends it
    CompileBudget &budget_;
    // Set by parse(); node() and stmt() allocate through it.
    Program *program_ = nullptr;
    // Points at the current scope's declared-local set: the program's top-level set, or a
    // handler's set while that handler's body is parsed.
    QSet<QString> *locals_ = nullptr;
    QSet<QString> *globals_ = nullptr;
};

// Case-insensitive match of a Word token's source text against a lowercase ASCII literal. Only A–Z
// is folded, and the final check requires equal length, so "Shell" matches "shell" but "shells"
// does not.
bool Parser::isWordText(const Token &t, const char *lower) const
{
    if (t.type != Tok::Word)
        return false;
    const QStringView w = src_.mid(t.pos, t.len);
    qsizetype k = 0;
    for (; lower[k]; ++k) {
        if (k >= w.size())
            return false;
        char16_t c = w[k].unicode();
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if (c != char16_t(lower[k]))
            return false;
    }
    return k == w.size();
}

// Returns false for words that join, compare, continue or close an expression (`and`, `is`, `to`,
// `then`, `else`, `end`, `thru`, `with`…), so in a case like `beep then`, `then` is not taken as
// the command's argument. Every other word counts as a term start.
bool Parser::startsTerm(const Token &t) const
{
    switch (t.type) {
    case Tok::Number: case Tok::String: case Tok::LParen: case Tok::LBrace: case Tok::BarWord:
    case Tok::Ordinal: case Tok::Chevron:
        return true;
    case Tok::Word:
        switch (t.kw) {
        case Kw::And: case Kw::Or: case Kw::As: case Kw::Of: case Kw::In: case Kw::Is: case Kw::IsNt:
        case Kw::Then: case Kw::To: case Kw::Contains: case Kw::Contain: case Kw::Div: case Kw::Mod:
        case Kw::Does: case Kw::DoesNt: case Kw::Comes: case Kw::Come: case Kw::Starts: case Kw::Begins:
        case Kw::Ends: case Kw::Equals: case Kw::Equal: case Kw::Thru: case Kw::Through: case Kw::By:
        case Kw::From: case Kw::Times: case Kw::Else: case Kw::End: case Kw::Rounding: case Kw::Greater:
        case Kw::Less: case Kw::Than: case Kw::But: case Kw::Given: case Kw::With:
            return false;
        default:
            return true;
        }
    default:
        return false;
    }
}

// Narrower than startsTerm: the tokens that can begin an element index after a unit or property
// word. It lets `item 2` become an element while `item` alone does not; strings and most keywords
// are excluded.
bool Parser::startsIndex(const Token &t) const
{
    switch (t.type) {
    case Tok::Number: case Tok::LParen: case Tok::Minus: case Tok::BarWord:
        return true;
    case Tok::Word:
        return isIdent(t) || t.kw == Kw::My || t.kw == Kw::Result;
    default:
        return false;
    }
}

// Builds the lookup form of a name: bar words lose their bars, and ASCII letters are lowercased in
// place. At the first non-ASCII character it falls back to a full Unicode toLower of the whole
// word. So `|Foo|`, `foo` and `FOO` all give "foo".
QString Parser::identName(const Token &t) const
{
    const QStringView w = t.type == Tok::BarWord ? src_.mid(t.innerPos, t.innerLen) : src_.mid(t.pos, t.len);
    QString out(w.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype k = 0; k < w.size(); ++k) {
        const char16_t c = w[k].unicode();
        if (c >= 128)
            return w.toString().toLower();
        d[k] = QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c);
    }
    return out;
}

// Wording for "but found …" in errors: keywords show their own spelling, identifiers and soft
// keywords show as "identifier", and strings show as a quote mark.
QString Parser::describe(const Token &t) const
{
    switch (t.type) {
    case Tok::End: return QStringLiteral("end of script");
    case Tok::Newline: return QStringLiteral("end of line");
    case Tok::Word:
        if (t.kw == Kw::None || isSoftKeyword(t.kw))
            return QStringLiteral("identifier");
        return QStringLiteral("“%1”").arg(src_.mid(t.pos, t.len));
    case Tok::BarWord: return QStringLiteral("identifier");
    case Tok::Number: case Tok::Ordinal: return QStringLiteral("number");
    case Tok::String: return QStringLiteral("“\"”");
    default: return QStringLiteral("“%1”").arg(src_.mid(t.pos, t.len));
    }
}

// Builds a text literal from the string token at tokIndex, using only its inner span without the
// quotes.
ExprPtr Parser::literalText(size_t tokIndex) const
{
    const Token &t = at(tokIndex);
    const QStringView inner = src_.mid(t.innerPos, t.innerLen);
    QString text;
    if (!t.hasEscape) {
        // The source outlives the program and its run; results leaving the
        // run are copied (see compileAndRun).
        text = QString::fromRawData(inner.data(), inner.size());
    } else {
        // No longer than the source, which its caller holds: work, not storage.
        budget_.work(inner.size());
        // Unescaping never grows the text, so the source length is an upper bound for the reserve.
        text.reserve(inner.size());
        for (qsizetype k = 0; k < inner.size(); ++k) {
            QChar c = inner[k];
            // A backslash as the last character has nothing to escape and is copied as is. A known
            // escape maps to its control character; any other escaped character stands for itself,
            // so `a\qb` gives `aqb` and `\\` gives one backslash.
            if (c == QLatin1Char('\\') && k + 1 < inner.size()) {
                const QChar e = inner[++k];
                switch (e.unicode()) {
                case 'n': c = QLatin1Char('\n'); break;
                case 'r': c = QLatin1Char('\r'); break;
                case 't': c = QLatin1Char('\t'); break;
                default: c = e; break;
                }
            }
            text += c;
        }
    }
    auto e = node(ExprKind::Literal, tokIndex);
    e->literal = Value::makeText(std::move(text));
    // node() set pos from the same token, so the span is exactly the quoted string; finish() is
    // not called for this node.
    e->len = t.len;
    return e;
}

// ---------------------------------------------------------------------------
// Top level

void Parser::parse(Program &program)
{
    // Top-level declarations go into the program's own scope sets until a handler swaps them out.
    program_ = &program;
    locals_ = &program.topLocals;
    globals_ = &program.topGlobals;
    for (;;) {
        skipNewlines();
        if (cur().type == Tok::End)
            break;
        // `on` or `to` followed by any word starts a handler, not only a soft identifier, so
        // keyword names such as `run` and `error` reach parseHandler.
        if ((isKw(Kw::On) || isKw(Kw::To)) && (isIdent(peek()) || peek().type == Tok::Word)) {
            parseHandler(program);
            continue;
        }
        if (isKw(Kw::Property) || isKw(Kw::Prop)) {
            parseProperty(program);
            expectEol();
            continue;
        }
        // Everything else at top level is a statement, and each must end its line.
        program.top.push_back(parseStatement());
        expectEol();
    }
    // Once a run handler exists, any top-level statement other than a local or global declaration
    // is rejected; the message treats such code as a second run handler. Example: `on run … end
    // run` followed by `log 1` fails.
    if (program.runHandler) {
        bool hasCode = false;
        for (const StmtPtr &s : program.top)
            hasCode = hasCode || s->kind != StmtKind::Declaration;
        if (hasCode)
            failAt(cur(), QStringLiteral("The run handler is specified more than once."));
    }
}

void Parser::parseHandler(Program &program)
{
    const size_t start = i_;
    ++i_;   // on / to
    const Token &nameTok = cur();
    // Besides identifiers, only the keywords `run` and `error` may name a handler.
    if (!isIdent(nameTok) && !(nameTok.type == Tok::Word && (nameTok.kw == Kw::Run || nameTok.kw == Kw::Error)))
        expected(QStringLiteral("identifier"));
    // Charged before allocation, and before the duplicate-name check below.
    budget_.charge(kHandlerBytes);
    auto handler = std::make_unique<Handler>();
    // name is the lowercased lookup key; displayName keeps the source spelling for messages and
    // for matching `end` in errors.
    handler->name = identName(nameTok);
    handler->displayName = nameTok.type == Tok::BarWord ? src_.mid(nameTok.innerPos, nameTok.innerLen).toString()
                                                        : src_.mid(nameTok.pos, nameTok.len).toString();
    handler->pos = at(start).pos;
    ++i_;
    // Positional parameters. Names are lowercased before the duplicate check, so `on f(a, A)`
    // fails as a repeated parameter.
    if (acceptTok(Tok::LParen)) {
        if (!acceptTok(Tok::RParen)) {
            for (;;) {
                if (!isIdent(cur()))
                    expected(QStringLiteral("identifier"));
                const QString p = identName(cur());
                if (handler->params.contains(p))
                    fail(QStringLiteral("The parameter “%1” is given more than once.").arg(p));
                handler->params.push_back(p);
                ++i_;
                if (acceptTok(Tok::RParen))
                    break;
                expectTok(Tok::Comma, ",");
            }
        }
    } else if (handler->name == QLatin1String("run") && acceptTok(Tok::LBrace)) {
        // on run {argv}
        while (!acceptTok(Tok::RBrace)) {
            if (cur().type == Tok::End)
                expected(QStringLiteral("“}”"));
            if (isIdent(cur()))
                handler->params.push_back(identName(cur()));
            ++i_;
        }
    } else if (!atEol()) {
        fail(QStringLiteral("Labeled parameters are not supported; use “on name(parameters)”."));
    }
    expectEol();
    // Only handlers fully parsed earlier are in handlerByName, because this one is inserted after
    // its body.
    if (program.handlerByName.contains(handler->name))
        failAt(nameTok, QStringLiteral("The “%1” handler is specified more than once.").arg(handler->displayName));

    // The body's local and global declarations must land in the handler's own sets, and its loop
    // count starts from zero; the outer values are put back once the body is parsed.
    QSet<QString> *outerLocals = locals_, *outerGlobals = globals_;
    const int outerLoops = loopDepth_;
    locals_ = &handler->locals;
    globals_ = &handler->globals;
    loopDepth_ = 0;
    handler->body = parseBlock(false, false);
    locals_ = outerLocals;
    globals_ = outerGlobals;
    loopDepth_ = outerLoops;

    if (!isKw(Kw::End))
        expected(QStringLiteral("“end”"));
    ++i_;
    // After `end`, an optional name must equal the handler's lowercased name, so `on Foo()` may
    // close with `end foo`.
    if (!atEol()) {
        const Token &t = cur();
        const bool same = (isIdent(t) || t.type == Tok::Word) && identName(t) == handler->name;
        if (!same)
            expected(QStringLiteral("“end %1”").arg(handler->displayName));
        ++i_;
    }
    // The span covers the header through the `end` line.
    handler->len = std::max(0, at(i_ - 1).pos + at(i_ - 1).len - handler->pos);
    expectEol();
    const Handler *h = handler.get();
    // The table keeps a raw pointer. It stays valid because moving the unique_ptr into
    // program.handlers moves ownership, not the Handler object.
    program.handlerByName.insert(h->name, h);
    if (h->name == QLatin1String("run"))
        program.runHandler = h;
    program.handlers.push_back(std::move(handler));
}

// Parses `property name : expression`. The duplicate check runs after the value is parsed, so the
// error is reported at the token that follows the value.
void Parser::parseProperty(Program &program)
{
    ++i_;
    if (!isIdent(cur()))
        expected(QStringLiteral("identifier"));
    PropertyDecl decl;
    decl.name = identName(cur());
    ++i_;
    expectTok(Tok::Colon, ":");
    decl.value = parseExpr();
    for (const PropertyDecl &p : program.properties)
        if (p.name == decl.name)
            fail(QStringLiteral("The property “%1” is specified more than once.").arg(decl.name));
    program.properties.push_back(std::move(decl));
}

StmtList Parser::parseBlock(bool stopAtElse, bool stopAtOnError)
{
    // Each block costs a nesting level, so deeply nested control structures hit kMaxNesting.
    NestGuard guard(*this);
    StmtList list;
    for (;;) {
        skipNewlines();
        if (cur().type == Tok::End)
            return list;
        // `end of …` starts an expression (an EndRef), so it must not close the block.
        if (isKw(Kw::End) && !isKw(Kw::Of, 1))
            return list;
        if (stopAtElse && isKw(Kw::Else))
            return list;
        // Ends a try body so parseTry can read the `on error` part.
        if (stopAtOnError && isKw(Kw::On) && isKw(Kw::Error, 1))
            return list;
        // `on` or `to` followed by an identifier at the start of a statement can only be a handler
        // header, which is not allowed here.
        if ((isKw(Kw::On) || isKw(Kw::To)) && isIdent(peek()))
            fail(QStringLiteral("A handler can only be defined at the top level of a script."));
        if (isKw(Kw::Property) || isKw(Kw::Prop))
            fail(QStringLiteral("A property can only be declared at the top level of a script."));
        list.push_back(parseStatement());
        expectEol();
    }
}

// Accepts a bare `end` or `end <closer>`; a try block may also close with `end error`.
void Parser::expectEnd(Kw closer, const char *closerText)
{
    if (!isKw(Kw::End))
        expected(QStringLiteral("“end %1”").arg(QLatin1String(closerText)));
    ++i_;
    if (atEol())
        return;
    // The closing word is consumed only when it belongs to this block; any other word after `end`
    // is an error.
    if (isKw(closer) || (closer == Kw::Try && isKw(Kw::Error))) {
        ++i_;
        return;
    }
    expected(QStringLiteral("“end” or “end %1”").arg(QLatin1String(closerText)));
}

// Parses a comma-separated name list into the current scope's set. Because it is a set, repeated
// names are harmless.
void Parser::parseDeclaration(bool global)
{
    ++i_;
    for (;;) {
        if (!isIdent(cur()))
            expected(QStringLiteral("identifier"));
        const QString name = identName(cur());
        if (global)
            globals_->insert(name);
        else
            locals_->insert(name);
        ++i_;
        if (!acceptTok(Tok::Comma))
            break;
    }
}

StmtPtr Parser::parseStatement()
{
    // Each statement costs a nesting level, which also bounds one-line `if` and `tell … to`
    // chains.
    NestGuard guard(*this);
    const size_t start = i_;
    const Token &t = cur();
    if (t.type == Tok::Word) {
        switch (t.kw) {
        // The target is read with parsePostfix under inTarget_, so `to` ends it instead of being
        // taken as part of a command such as `path to`. Then checkTarget limits what may be
        // assigned.
        case Kw::Set: {
            ++i_;
            auto s = stmt(StmtKind::Set, start);
            inTarget_ = true;
            s->a = parsePostfix();
            inTarget_ = false;
            checkTarget(*s->a);
            expectKw(Kw::To, "to");
            s->b = parseExpr();
            finishStmt(*s);
            return s;
        }
        // Same as `set` with the order reversed: value first, then `to`, then the target.
        case Kw::Copy: {
            ++i_;
            auto s = stmt(StmtKind::Copy, start);
            s->b = parseExpr();
            expectKw(Kw::To, "to");
            inTarget_ = true;
            s->a = parsePostfix();
            inTarget_ = false;
            checkTarget(*s->a);
            finishStmt(*s);
            return s;
        }
        // Kept as a statement so parse() can tell declarations from code when a run handler
        // exists.
        case Kw::Local:
        case Kw::Global: {
            auto s = stmt(StmtKind::Declaration, start);
            parseDeclaration(t.kw == Kw::Global);
            finishStmt(*s);
            return s;
        }
        case Kw::If: return parseIf(start);
        case Kw::Repeat: return parseRepeat(start);
        case Kw::Try: return parseTry(start);
        case Kw::Error: return parseError(start);
        case Kw::Considering: return parseConsidering(start, false);
        case Kw::Ignoring: return parseConsidering(start, true);
        case Kw::Tell: return parseTell(start);
        // An optional `repeat` may follow `exit`. The loop check happens before the node is made,
        // and the error points at `exit` itself.
        case Kw::Exit: {
            ++i_;
            accept(Kw::Repeat);
            if (loopDepth_ == 0)
                failAt(at(start), QStringLiteral("“exit” can only be used inside a “repeat”."));
            auto s = stmt(StmtKind::Exit, start);
            finishStmt(*s);
            return s;
        }
        // The value is optional; a following `else` also means no value.
        case Kw::Return: {
            ++i_;
            auto s = stmt(StmtKind::Return, start);
            if (!atEol() && !isKw(Kw::Else))
                s->a = parseExpr();
            finishStmt(*s);
            return s;
        }
        case Kw::Log: {
            ++i_;
            auto s = stmt(StmtKind::Log, start);
            s->a = parseExpr();
            finishStmt(*s);
            return s;
        }
        // Reuses the Considering statement kind. For `timeout`, `of` is optional, the expression
        // is kept in a, and `seconds` is required; `transaction` takes nothing. The body then
        // closes with the matching end word.
        case Kw::With:
            if (isKw(Kw::Timeout, 1) || isKw(Kw::Transaction, 1)) {
                // with timeout of n seconds / with transaction: the body runs as is
                auto s = stmt(StmtKind::Considering, start);
                const bool timeout = isKw(Kw::Timeout, 1);
                i_ += 2;
                if (timeout) {
                    accept(Kw::Of);
                    s->a = parseExpr();
                    if (!accept(Kw::Seconds))
                        expected(QStringLiteral("“seconds”"));
                }
                expectEol();
                s->body = parseBlock(false, false);
                expectEnd(timeout ? Kw::Timeout : Kw::Transaction, timeout ? "timeout" : "transaction");
                finishStmt(*s);
                return s;
            }
            // `with` not followed by `timeout` or `transaction` falls through to an expression
            // statement.
            break;
        case Kw::End:
            expected(QStringLiteral("expression"));
        // No break is needed above: expected() never returns.
        case Kw::Else:
            fail(QStringLiteral("“else” without an “if”."));
        default:
            break;
        }
    }
    auto s = stmt(StmtKind::Expression, start);
    s->a = parseExpr();
    finishStmt(*s);
    return s;
}

// Block form: `if c [then]` on its own line, then branches and `end [if]`. One-line form: `if c
// then stmt`, which requires `then` and allows no `else`. For example, `if x then log 1` yields
// one branch holding one Log statement.
StmtPtr Parser::parseIf(size_t start)
{
    ++i_;
    auto s = stmt(StmtKind::If, start);
    Branch first;
    first.condition = parseExpr();
    const bool hasThen = accept(Kw::Then);
    if (!atEol()) {
        if (!hasThen)
            expected(QStringLiteral("“then”"));
        // one-line form
        first.body.push_back(parseStatement());
        s->branches.push_back(std::move(first));
        finishStmt(*s);
        return s;
    }
    expectEol();
    first.body = parseBlock(true, false);
    s->branches.push_back(std::move(first));
    // Each `else if` adds a branch with its own condition. A plain `else` takes the rest as
    // elseBody and ends the chain, so a single `end if` closes the whole chain.
    while (isKw(Kw::Else)) {
        ++i_;
        if (isKw(Kw::If)) {
            ++i_;
            Branch b;
            b.condition = parseExpr();
            accept(Kw::Then);
            expectEol();
            b.body = parseBlock(true, false);
            s->branches.push_back(std::move(b));
            continue;
        }
        expectEol();
        s->elseBody = parseBlock(false, false);
        break;
    }
    expectEnd(Kw::If, "if");
    finishStmt(*s);
    return s;
}

// Forms: bare `repeat` (forever), `repeat while|until c`, `repeat with v from a to b [by s]`,
// `repeat with v in list`, and otherwise `repeat n times`. For example, `repeat with i from 1 to
// 10 by 2` gives RepeatFrom with name "i" and a=1, b=10, c=2.
StmtPtr Parser::parseRepeat(size_t start)
{
    ++i_;
    StmtPtr s;
    if (atEol()) {
        s = stmt(StmtKind::RepeatForever, start);
    } else if (isKw(Kw::While) || isKw(Kw::Until)) {
        s = stmt(StmtKind::RepeatWhile, start);
        // flag set means `until`, that is, the loop stops when the condition holds.
        s->flag = isKw(Kw::Until);
        ++i_;
        s->a = parseExpr();
    } else if (isKw(Kw::With)) {
        ++i_;
        if (!isIdent(cur()))
            expected(QStringLiteral("identifier"));
        const QString var = identName(cur());
        ++i_;
        if (accept(Kw::From)) {
            s = stmt(StmtKind::RepeatFrom, start);
            s->a = parseExpr();
            expectKw(Kw::To, "to");
            s->b = parseExpr();
            if (accept(Kw::By))
                s->c = parseExpr();
        } else if (accept(Kw::In)) {
            s = stmt(StmtKind::RepeatIn, start);
            s->a = parseExpr();
        } else {
            expected(QStringLiteral("“from” or “in”"));
        }
        s->name = var;
    } else {
        s = stmt(StmtKind::RepeatTimes, start);
        s->a = parseExpr();
        expectKw(Kw::Times, "times");
    }
    expectEol();
    // Raised only around the body, so `exit` inside the header expressions is still rejected.
    ++loopDepth_;
    s->body = parseBlock(false, false);
    --loopDepth_;
    expectEnd(Kw::Repeat, "repeat");
    finishStmt(*s);
    return s;
}

StmtPtr Parser::parseTry(size_t start)
{
    ++i_;
    auto s = stmt(StmtKind::Try, start);
    expectEol();
    // The body stops at `on error` as well as at `end`.
    s->body = parseBlock(false, true);
    if (isKw(Kw::On) && isKw(Kw::Error, 1)) {
        i_ += 2;
        s->flag = true;
        auto takeVar = [&](QString &into) {
            if (!isIdent(cur()))
                expected(QStringLiteral("identifier"));
            into = identName(cur());
            ++i_;
        };
        // The first identifier after `on error` is the message variable, unless it is `partial`
        // (the start of `partial result`).
        if (isIdent(cur()) && !isKw(Kw::Partial))
            takeVar(s->name);
        // Labels may follow in any order: `number v` goes into name2, while the variables after
        // `from`, `to` and `partial result` are checked as identifiers and dropped. Example: `on
        // error msg number n` gives name "msg" and name2 "n".
        for (;;) {
            if (accept(Kw::Number)) {
                takeVar(s->name2);
            } else if (accept(Kw::From) || accept(Kw::To)) {
                QString ignored;
                takeVar(ignored);
            } else if (isKw(Kw::Partial) && isKw(Kw::Result, 1)) {
                i_ += 2;
                QString ignored;
                takeVar(ignored);
            } else {
                break;
            }
        }
        expectEol();
        s->elseBody = parseBlock(false, false);
    }
    expectEnd(Kw::Try, "try");
    finishStmt(*s);
    return s;
}

// Parses `error [message] [number n] [from x] [to y] [partial result z]`. Only the message (a) and
// number (b) are kept; the other parts are parsed and discarded. If a label comes first, there is
// no message.
StmtPtr Parser::parseError(size_t start)
{
    ++i_;
    auto s = stmt(StmtKind::Error, start);
    auto isLabel = [&] {
        return isKw(Kw::Number) || isKw(Kw::From) || isKw(Kw::To) || (isKw(Kw::Partial) && isKw(Kw::Result, 1));
    };
    if (!atEol() && !isLabel())
        s->a = parseExpr();
    while (!atEol()) {
        if (accept(Kw::Number)) {
            s->b = parseExpr();
        } else if (accept(Kw::From)) {
            parseExpr();
        } else if (accept(Kw::To)) {
            parsePostfix();
        } else if (isKw(Kw::Partial) && isKw(Kw::Result, 1)) {
            i_ += 2;
            parseExpr();
        } else {
            expected(QStringLiteral("end of line"));
        }
    }
    finishStmt(*s);
    return s;
}

// Reads one or more attribute names joined by commas or `and`, and returns their bit mask.
// `application responses` is accepted but sets no bit; the first token that is not a separator
// ends the list.
std::uint32_t Parser::parseAttributes()
{
    std::uint32_t mask = 0;
    for (;;) {
        if (accept(Kw::Case)) {
            mask |= AttrCase;
        } else if (accept(Kw::Diacriticals)) {
            mask |= AttrDiacriticals;
        } else if (accept(Kw::Hyphens)) {
            mask |= AttrHyphens;
        } else if (accept(Kw::Punctuation)) {
            mask |= AttrPunctuation;
        } else if (accept(Kw::Expansion)) {
            mask |= AttrExpansion;
        } else if (isKw(Kw::White) && isKw(Kw::Space, 1)) {
            i_ += 2;
            mask |= AttrWhiteSpace;
        } else if (isKw(Kw::Numeric) && isKw(Kw::Strings, 1)) {
            i_ += 2;
            mask |= AttrNumericStrings;
        } else if (isKw(Kw::Application) && isKw(Kw::Responses, 1)) {
            i_ += 2;   // nothing to wait for here
        } else {
            expected(QStringLiteral("“case”, “diacriticals”, “hyphens”, “punctuation”, “white space” or “numeric strings”"));
        }
        if (acceptTok(Tok::Comma) || accept(Kw::And))
            continue;
        return mask;
    }
}

// Handles `considering A [but ignoring B]` and `ignoring A [but considering B]`. The first list
// goes to the statement's own sense, for example `ignoring case but considering punctuation` gives
// ignore=AttrCase and consider=AttrPunctuation.
StmtPtr Parser::parseConsidering(size_t start, bool ignoring)
{
    ++i_;
    auto s = stmt(StmtKind::Considering, start);
    std::uint32_t first = parseAttributes();
    std::uint32_t second = 0;
    if (accept(Kw::But)) {
        if (!(ignoring ? accept(Kw::Considering) : accept(Kw::Ignoring)))
            expected(ignoring ? QStringLiteral("“considering”") : QStringLiteral("“ignoring”"));
        second = parseAttributes();
    }
    s->consider = ignoring ? second : first;
    s->ignore = ignoring ? first : second;
    expectEol();
    s->body = parseBlock(false, false);
    expectEnd(ignoring ? Kw::Ignoring : Kw::Considering, ignoring ? "ignoring" : "considering");
    finishStmt(*s);
    return s;
}

StmtPtr Parser::parseTell(size_t start)
{
    ++i_;
    auto s = stmt(StmtKind::Tell, start);
    inTarget_ = true;
    s->a = parsePostfix();
    inTarget_ = false;
    // flag set means the target is not `me`. Such a body is skipped, never parsed, so it can use
    // words this parser does not know.
    s->flag = !(s->a->kind == ExprKind::Me);
    // One-line `tell x to …`: for another target the rest of the line is skipped; for `me` it is
    // parsed as one statement.
    if (accept(Kw::To)) {
        if (s->flag) {
            while (!atEol())
                ++i_;
        } else {
            s->body.push_back(parseStatement());
        }
        finishStmt(*s);
        return s;
    }
    expectEol();
    if (s->flag) {
        skipOutsideTellBody();
    } else {
        s->body = parseBlock(false, false);
    }
    expectEnd(Kw::Tell, "tell");
    finishStmt(*s);
    return s;
}

// The body of a tell block aimed at another program is written in that
// program's terms: it is skipped up to its `end tell` and never runs.
void Parser::skipOutsideTellBody()
{
    // Count of block-form `tell`s opened inside the skipped body; only a line-start `end tell` at
    // count 0, or a bare `end` at count 0, closes this one.
    int nested = 0;
    bool lineStart = true;
    while (cur().type != Tok::End) {
        if (cur().type == Tok::Newline) {
            lineStart = true;
            ++i_;
            continue;
        }
        // Example: tell app … / tell window 1 / end tell / end tell. The inner `tell` raises
        // nested to 1, the first `end tell` lowers it to 0 and is skipped, and the second returns
        // without being consumed so expectEnd can read it.
        if (lineStart && isKw(Kw::End) && (isKw(Kw::Tell, 1) || (nested == 0 && (peek().type == Tok::Newline || peek().type == Tok::End)))) {
            if (nested == 0)
                return;
            --nested;
            i_ += 2;
            lineStart = false;
            continue;
        }
        if (lineStart && isKw(Kw::Tell)) {
            bool oneLine = false;
            // A `tell` line containing the word `to` anywhere is treated as the one-line form,
            // which needs no `end tell`.
            for (size_t k = i_ + 1; at(k).type != Tok::Newline && at(k).type != Tok::End; ++k)
                oneLine = oneLine || (at(k).type == Tok::Word && at(k).kw == Kw::To);
            if (!oneLine)
                ++nested;
        }
        lineStart = false;
        ++i_;
    }
    expected(QStringLiteral("“end tell”"));
}

// Accepts variables, `my` variables, text item delimiters, `result`, end/beginning references,
// outside commands, elements picked by a single index or `middle`, and list literals whose items
// all pass, as in `set {a, b} to …`. Anything else, such as a `thru` range or a literal, throws
// -10006 spanning the whole expression.
void Parser::checkTarget(const Expr &e) const
{
    switch (e.kind) {
    case ExprKind::Var:
    case ExprKind::MyVar:
    case ExprKind::Tid:
    case ExprKind::Result:
    case ExprKind::EndRef:
    case ExprKind::Outside:
        return;
    case ExprKind::Element:
        if (e.selector == Selector::Index || e.selector == Selector::Middle)
            return;
        break;
    case ExprKind::ListLiteral:
        for (const ExprPtr &k : e.kids)
            checkTarget(*k);
        return;
    default:
        break;
    }
    ParseFailure f;
    f.error.number = -10006;
    f.error.message = QStringLiteral("Can’t set this: expected a variable, an item or a list of variables.");
    f.error.pos = e.pos;
    f.error.len = e.len;
    throw f;
}

// ---------------------------------------------------------------------------
// Expressions

ExprPtr Parser::binary(BinOp op, ExprPtr l, ExprPtr r, size_t start)
{
    // Callers pass the start token of the left operand, so the node's span begins there.
    auto e = node(ExprKind::Binary, start);
    e->op = std::uint8_t(op);
    e->kids.push_back(std::move(l));
    e->kids.push_back(std::move(r));
    return finish(std::move(e));
}

// Entry to the precedence ladder, from loosest to tightest: or, and, not, comparison, as, &, + -,
// * / div mod, ^, unary, postfix, primary. Every binary level loops left-associatively except ^.
ExprPtr Parser::parseExpr()
{
    NestGuard guard(*this);
    return parseOr();
}

// `a or b or c` builds Or(Or(a, b), c), and each node's span starts at `a`.
ExprPtr Parser::parseOr()
{
    const size_t start = i_;
    ExprPtr l = parseAnd();
    while (isKw(Kw::Or)) {
        ++i_;
        auto e = node(ExprKind::Or, start);
        e->kids.push_back(std::move(l));
        e->kids.push_back(parseAnd());
        l = finish(std::move(e));
    }
    return l;
}

ExprPtr Parser::parseAnd()
{
    const size_t start = i_;
    ExprPtr l = parseNot();
    while (isKw(Kw::And)) {
        ++i_;
        auto e = node(ExprKind::And, start);
        e->kids.push_back(std::move(l));
        e->kids.push_back(parseNot());
        l = finish(std::move(e));
    }
    return l;
}

// Recursive so `not not x` nests; each `not` costs a nesting level.
ExprPtr Parser::parseNot()
{
    const size_t start = i_;
    if (isKw(Kw::Not)) {
        NestGuard guard(*this);
        ++i_;
        auto e = node(ExprKind::Not, start);
        e->kids.push_back(parseNot());
        return finish(std::move(e));
    }
    return parseComparison();
}

// Consumes an operator phrase and reports it in op. negate=true asks the caller to wrap the result
// in Not. It returns false, consuming nothing, when the words do not make a comparison.
bool Parser::matchComparison(BinOp &op, bool &negate)
{
    negate = false;
    const Token &t = cur();
    switch (t.type) {
    case Tok::Eq: op = BinOp::Eq; ++i_; return true;
    case Tok::Ne: op = BinOp::Ne; ++i_; return true;
    case Tok::Lt: op = BinOp::Lt; ++i_; return true;
    case Tok::Gt: op = BinOp::Gt; ++i_; return true;
    case Tok::Le: op = BinOp::Le; ++i_; return true;
    case Tok::Ge: op = BinOp::Ge; ++i_; return true;
    case Tok::Word: break;
    default: return false;
    }
    // Applies the phrase's negation by switching to the opposite operator, so `is not less than or
    // equal to` becomes Gt and `is not greater than` becomes Le.
    auto lessGreater = [&](bool neg) -> bool {
        // after "less"/"greater": than [or equal [to]]
        const bool less = isKw(Kw::Less);
        ++i_;
        expectKw(Kw::Than, "than");
        bool orEqual = false;
        if (isKw(Kw::Or) && isKw(Kw::Equal, 1)) {
            i_ += 2;
            accept(Kw::To);
            orEqual = true;
        }
        if (less)
            op = orEqual ? (neg ? BinOp::Gt : BinOp::Le) : (neg ? BinOp::Ge : BinOp::Lt);
        else
            op = orEqual ? (neg ? BinOp::Lt : BinOp::Ge) : (neg ? BinOp::Le : BinOp::Gt);
        return true;
    };
    switch (t.kw) {
    // `is` alone means Eq; `is not` and `isn't` mean Ne. Both also introduce `equal [to]`,
    // `less/greater than …`, `in` and `contained by`.
    case Kw::Is:
    case Kw::IsNt: {
        bool neg = t.kw == Kw::IsNt;
        ++i_;
        if (!neg && isKw(Kw::Not)) {
            neg = true;
            ++i_;
        }
        if (isKw(Kw::Equal)) {
            ++i_;
            accept(Kw::To);
            op = neg ? BinOp::Ne : BinOp::Eq;
            return true;
        }
        if (isKw(Kw::Less) || isKw(Kw::Greater))
            return lessGreater(neg);
        if (accept(Kw::In)) {
            op = neg ? BinOp::NotIn : BinOp::In;
            return true;
        }
        if (isKw(Kw::Contained) && isKw(Kw::By, 1)) {
            i_ += 2;
            op = neg ? BinOp::NotIn : BinOp::In;
            return true;
        }
        op = neg ? BinOp::Ne : BinOp::Eq;
        return true;
    }
    case Kw::Equals:
        ++i_;
        op = BinOp::Eq;
        return true;
    case Kw::Equal:
        ++i_;
        accept(Kw::To);
        op = BinOp::Eq;
        return true;
    case Kw::Less:
    case Kw::Greater:
        if (!isKw(Kw::Than, 1))
            return false;
        return lessGreater(false);
    // `does` counts only with `not` right after it, otherwise the cursor is put back. `doesn't`
    // needs nothing more. `does not come before` maps to Ge and `does not come after` to Le, while
    // starts/ends with use the positive op plus negate.
    case Kw::Does:
    case Kw::DoesNt: {
        const size_t back = i_;
        ++i_;
        if (t.kw == Kw::Does && !accept(Kw::Not)) {
            i_ = back;
            return false;
        }
        if (accept(Kw::Equal)) {
            op = BinOp::Ne;
            return true;
        }
        if (accept(Kw::Contain) || accept(Kw::Contains)) {
            op = BinOp::NotContains;
            return true;
        }
        if (accept(Kw::Come) || accept(Kw::Comes)) {
            if (accept(Kw::Before)) {
                op = BinOp::Ge;
                return true;
            }
            expectKw(Kw::After, "after");
            op = BinOp::Le;
            return true;
        }
        if (accept(Kw::Start) || accept(Kw::Begin) || accept(Kw::Starts) || accept(Kw::Begins)) {
            expectKw(Kw::With, "with");
            op = BinOp::StartsWith;
            negate = true;
            return true;
        }
        if (accept(Kw::End) || accept(Kw::Ends)) {
            expectKw(Kw::With, "with");
            op = BinOp::EndsWith;
            negate = true;
            return true;
        }
        expected(QStringLiteral("“equal”, “contain”, “come”, “start with” or “end with”"));
    }
    case Kw::Comes:
    case Kw::Come:
        if (!isKw(Kw::Before, 1) && !isKw(Kw::After, 1))
            return false;
        ++i_;
        // The cursor now sits on the second word, so this tests `before` or `after`: before gives
        // Lt, after gives Gt.
        op = isKw(Kw::Before) ? BinOp::Lt : BinOp::Gt;
        ++i_;
        return true;
    case Kw::Contains:
    case Kw::Contain:
        ++i_;
        op = BinOp::Contains;
        return true;
    case Kw::Starts:
    case Kw::Begins:
    case Kw::Start:
    case Kw::Begin:
        if (!isKw(Kw::With, 1))
            return false;
        i_ += 2;
        op = BinOp::StartsWith;
        return true;
    case Kw::Ends:
        if (!isKw(Kw::With, 1))
            return false;
        i_ += 2;
        op = BinOp::EndsWith;
        return true;
    default:
        return false;
    }
}

// Comparisons chain left, so `a = b = c` compares (a = b) with c. A negated operator wraps the
// node in Not, whose position is then moved back to the left operand's start.
ExprPtr Parser::parseComparison()
{
    const size_t start = i_;
    ExprPtr l = parseAs();
    for (;;) {
        BinOp op;
        bool negate = false;
        const size_t opTok = i_;
        if (!matchComparison(op, negate))
            return l;
        ExprPtr e = binary(op, std::move(l), parseAs(), start);
        if (negate) {
            auto n = node(ExprKind::Not, opTok);
            n->kids.push_back(std::move(e));
            e = finish(std::move(n));
            e->pos = at(start).pos;
        }
        l = std::move(e);
    }
}

// Reads a class name and consumes it on success. For a chevron, the inner text is
// whitespace-collapsed and lowercased; only the three text forms are accepted, and any other
// chevron fails. `unicode text` takes two tokens.
bool Parser::classFromWord(ClassId &id)
{
    const Token &t = cur();
    if (t.type == Tok::Chevron) {
        const QString inner = src_.mid(t.innerPos, t.innerLen).toString().simplified().toLower();
        if (inner == QLatin1String("class utf8") || inner == QLatin1String("class utxt")
            || inner == QLatin1String("class text")) {
            id = ClassId::Text;
            ++i_;
            return true;
        }
        fail(QStringLiteral("Raw codes like “«%1»” are not supported.").arg(inner));
    }
    if (t.type != Tok::Word)
        return false;
    switch (t.kw) {
    case Kw::Text: case Kw::String: id = ClassId::Text; break;
    case Kw::Unicode:
        if (!isKw(Kw::Text, 1))
            return false;
        ++i_;
        id = ClassId::Text;
        break;
    case Kw::Integer: id = ClassId::Integer; break;
    case Kw::Real: id = ClassId::Real; break;
    case Kw::Number: id = ClassId::Number; break;
    case Kw::List: id = ClassId::List; break;
    case Kw::Boolean: id = ClassId::Boolean; break;
    case Kw::Record: id = ClassId::Record; break;
    case Kw::Class: id = ClassId::Class; break;
    case Kw::Character: id = ClassId::Character; break;
    case Kw::Script: id = ClassId::Script; break;
    default: return false;
    }
    ++i_;
    return true;
}

// Each `as` wraps everything so far, so `x as text as list` coerces twice from the left.
ExprPtr Parser::parseAs()
{
    const size_t start = i_;
    ExprPtr l = parseConcat();
    while (isKw(Kw::As)) {
        ++i_;
        ClassId id;
        if (!classFromWord(id))
            expected(QStringLiteral("class name"));
        auto e = node(ExprKind::Coerce, start);
        e->classId = id;
        e->kids.push_back(std::move(l));
        l = finish(std::move(e));
    }
    return l;
}

ExprPtr Parser::parseConcat()
{
    const size_t start = i_;
    ExprPtr l = parseAdd();
    while (cur().type == Tok::Amp) {
        ++i_;
        l = binary(BinOp::Concat, std::move(l), parseAdd(), start);
    }
    return l;
}

ExprPtr Parser::parseAdd()
{
    const size_t start = i_;
    ExprPtr l = parseMul();
    for (;;) {
        if (cur().type == Tok::Plus) {
            ++i_;
            l = binary(BinOp::Add, std::move(l), parseMul(), start);
        } else if (cur().type == Tok::Minus) {
            ++i_;
            l = binary(BinOp::Sub, std::move(l), parseMul(), start);
        } else {
            return l;
        }
    }
}

// `div` maps to IntDiv, while `/` is plain Div.
ExprPtr Parser::parseMul()
{
    const size_t start = i_;
    ExprPtr l = parsePow();
    for (;;) {
        BinOp op;
        if (cur().type == Tok::Star)
            op = BinOp::Mul;
        else if (cur().type == Tok::Slash)
            op = BinOp::Div;
        else if (isKw(Kw::Div))
            op = BinOp::IntDiv;
        else if (isKw(Kw::Mod))
            op = BinOp::Mod;
        else
            return l;
        ++i_;
        l = binary(op, std::move(l), parsePow(), start);
    }
}

// Right-associative through recursion: `2 ^ 3 ^ 2` becomes Pow(2, Pow(3, 2)), and each `^` costs a
// nesting level.
ExprPtr Parser::parsePow()
{
    const size_t start = i_;
    ExprPtr base = parseUnary();
    if (cur().type == Tok::Caret) {
        NestGuard guard(*this);
        ++i_;
        return binary(BinOp::Pow, std::move(base), parsePow(), start);
    }
    return base;
}

// Minus in front of a numeric literal is folded into the literal, and its position moves back to
// the sign: `-5` becomes one literal and `- -5` becomes 5. Any other operand gets a Negate node. A
// unary plus makes no node.
ExprPtr Parser::parseUnary()
{
    const size_t start = i_;
    if (cur().type == Tok::Minus) {
        NestGuard guard(*this);
        ++i_;
        ExprPtr operand = parseUnary();
        if (operand->kind == ExprKind::Literal && operand->literal.isNumber()) {
            Value &v = operand->literal;
            if (v.kind == ValueKind::Integer)
                v = Value::makeNumber(-v.integer);
            else
                v.real = -v.real;
            operand->pos = at(start).pos;
            return finish(std::move(operand));
        }
        auto e = node(ExprKind::Negate, start);
        e->kids.push_back(std::move(operand));
        return finish(std::move(e));
    }
    if (cur().type == Tok::Plus) {
        ++i_;
        return parseUnary();
    }
    return parsePostfix();
}

// Handles the possessive chain after a primary: `x's text item delimiters` (a Tid node with no
// child), `x's length`/`class`/… as Property nodes, `me's name` as a MyVar, and otherwise an
// element specifier with x as its container.
ExprPtr Parser::parsePostfix()
{
    const size_t start = i_;
    ExprPtr e = parsePrimary();
    while (cur().type == Tok::Possessive) {
        NestGuard guard(*this);
        ++i_;
        const size_t specStart = i_;
        // x's text item delimiters
        if (isKw(Kw::Text) && isKw(Kw::Item, 1) && isKw(Kw::Delimiters, 2)) {
            i_ += 3;
            e = finish(node(ExprKind::Tid, start));
            continue;
        }
        // x's length / class / id / ...
        const Token &t = cur();
        if (t.type == Tok::Word && !isKw(Kw::Of, 1)) {
            Prop prop;
            bool isProp = true;
            switch (t.kw) {
            case Kw::Length: prop = Prop::Length; break;
            case Kw::Class: prop = Prop::Class; break;
            case Kw::Id: prop = Prop::Id; break;
            case Kw::Reverse: prop = Prop::Reverse; break;
            case Kw::Rest: prop = Prop::Rest; break;
            case Kw::Contents: prop = Prop::Contents; break;
            default: isProp = false; break;
            }
            // A property word counts only when no index follows it, so `x's id 3` goes on to the
            // element path instead.
            if (isProp && !startsIndex(peek())) {
                ++i_;
                auto p = node(ExprKind::Property, start);
                p->op = std::uint8_t(prop);
                p->kids.push_back(std::move(e));
                e = finish(std::move(p));
                continue;
            }
        }
        if (e->kind == ExprKind::Me && isIdent(cur()) && !isKw(Kw::Middle) && !isKw(Kw::Some)) {
            auto v = node(ExprKind::MyVar, start);
            v->name = identName(cur());
            ++i_;
            e = finish(std::move(v));
            continue;
        }
        ExprPtr spec = parseElementSpec(specStart);
        if (!spec)
            expected(QStringLiteral("property or element"));
        spec->kids[0] = std::move(e);
        spec->pos = at(start).pos;
        e = finish(std::move(spec));
    }
    return e;
}

// Maps a unit word to its Unit and plural flag, consuming it on success. `text item` (unless
// followed by `delimiters`) and `text items` take two tokens; a lone `text` is the Text unit.
bool Parser::unitWord(Unit &unit, bool &plural)
{
    const Token &t = cur();
    if (t.type != Tok::Word)
        return false;
    plural = false;
    switch (t.kw) {
    case Kw::Item: unit = Unit::Item; break;
    case Kw::Items: unit = Unit::Item; plural = true; break;
    case Kw::Character: unit = Unit::Character; break;
    case Kw::Characters: unit = Unit::Character; plural = true; break;
    case Kw::Word: unit = Unit::Word; break;
    case Kw::Words: unit = Unit::Word; plural = true; break;
    case Kw::Paragraph: unit = Unit::Paragraph; break;
    case Kw::Paragraphs: unit = Unit::Paragraph; plural = true; break;
    case Kw::Text:
        if (isKw(Kw::Item, 1) && !isKw(Kw::Delimiters, 2)) {
            ++i_;
            unit = Unit::TextItem;
        } else if (isKw(Kw::Items, 1)) {
            ++i_;
            unit = Unit::TextItem;
            plural = true;
        } else {
            unit = Unit::Text;
        }
        break;
    default:
        return false;
    }
    ++i_;
    return true;
}

// An element specifier without its container; kids[0] is left empty for
// the caller. Returns null (consuming nothing) when none starts here.
ExprPtr Parser::parseElementSpec(size_t start)
{
    const size_t back = i_;
    auto e = node(ExprKind::Element, start);
    e->kids.resize(1);
    const Token &t = cur();
    int ordinal = 0;   // 0 none, -1 last, -2 middle
    if (t.type == Tok::Ordinal) {
        // Numeric ordinals are clamped into 1 … 1 << 29, so `0th` selects index 1.
        ordinal = int(std::max<std::int64_t>(1, std::min<std::int64_t>(t.integer, 1 << 29)));
    } else if (t.type == Tok::Word) {
        switch (t.kw) {
        case Kw::First: case Kw::Front: ordinal = 1; break;
        case Kw::Second: ordinal = 2; break;
        case Kw::Third: ordinal = 3; break;
        case Kw::Fourth: ordinal = 4; break;
        case Kw::Fifth: ordinal = 5; break;
        case Kw::Sixth: ordinal = 6; break;
        case Kw::Seventh: ordinal = 7; break;
        case Kw::Eighth: ordinal = 8; break;
        case Kw::Ninth: ordinal = 9; break;
        case Kw::Tenth: ordinal = 10; break;
        case Kw::Last: case Kw::Back: ordinal = -1; break;
        case Kw::Middle: ordinal = -2; break;
        default: break;
        }
    }
    Unit unit;
    bool plural = false;
    if (ordinal != 0) {
        ++i_;
        // An ordinal needs a singular unit other than bare `text`; otherwise the cursor goes back
        // and null is returned. `last item` stores index -1, and `middle word` uses the Middle
        // selector with no index.
        if (!unitWord(unit, plural) || plural || unit == Unit::Text) {
            i_ = back;
            return nullptr;
        }
        e->op = std::uint8_t(unit);
        if (ordinal == -2) {
            e->selector = Selector::Middle;
        } else {
            auto idx = node(ExprKind::Literal, back);
            idx->literal = Value::makeInteger(ordinal);
            e->kids.push_back(finish(std::move(idx)));
        }
        return e;
    }
    // `every` takes a unit word of either number, except bare `text`.
    if (isKw(Kw::Every)) {
        ++i_;
        if (!unitWord(unit, plural) || unit == Unit::Text)
            expected(QStringLiteral("element name"));
        e->op = std::uint8_t(unit);
        e->selector = Selector::Every;
        return e;
    }
    if (!unitWord(unit, plural))
        return nullptr;
    e->op = std::uint8_t(unit);
    // A plural with no index means all of them, as in `words of s`; a singular with no index is
    // not an element at all.
    if (plural && !startsIndex(cur())) {
        e->selector = Selector::Every;
        return e;
    }
    if (!startsIndex(cur())) {
        i_ = back;
        return nullptr;
    }
    {
        // The index is read with parseUnary, so `of` stops it. inTarget_ is cleared so commands
        // inside the index read `to` normally. Example: `characters 1 thru 3 of s` gives kids
        // [container slot, 1, 3] with the Range selector; a plural index must use `thru`.
        const bool saved = inTarget_;
        inTarget_ = false;
        e->kids.push_back(parseUnary());
        if (accept(Kw::Thru) || accept(Kw::Through)) {
            e->kids.push_back(parseUnary());
            e->selector = Selector::Range;
        } else if (plural) {
            expected(QStringLiteral("“thru”"));
        }
        inTarget_ = saved;
    }
    return e;
}

// Fills kids[0] with the container after `of`, or `in` unless noInContainer_ is set. The container
// goes through parsePostfix, which reaches parsePrimary, so `item 1 of item 2 of x` nests to the
// right.
ExprPtr Parser::attachContainer(ExprPtr e)
{
    if (!(accept(Kw::Of) || (!noInContainer_ && accept(Kw::In))))
        expected(QStringLiteral("“of”"));
    e->kids[0] = parsePostfix();
    return finish(std::move(e));
}

// Skips a command's arguments without building nodes. It stops at a line end, or, outside any
// brackets, at a closing bracket, a comma, `then`, `else`, or `to` while in a target. depth tracks
// parentheses and braces so that nested commas are passed over.
void Parser::skipCommandArguments()
{
    int depth = 0;
    for (;;) {
        const Token &t = cur();
        if (t.type == Tok::End || t.type == Tok::Newline)
            return;
        if (depth == 0) {
            if (t.type == Tok::RParen || t.type == Tok::RBrace || t.type == Tok::Comma)
                return;
            if (t.type == Tok::Word && (t.kw == Kw::Then || t.kw == Kw::Else || (inTarget_ && t.kw == Kw::To)))
                return;
        }
        if (t.type == Tok::LParen || t.type == Tok::LBrace)
            ++depth;
        else if (t.type == Tok::RParen || t.type == Tok::RBrace)
            --depth;
        ++i_;
    }
}

// Commands that reach outside the text: they parse, and fail when run.
ExprPtr Parser::parseOutside(size_t start, bool &matched)
{
    matched = false;
    const Token &t = cur();
    if (t.type != Tok::Word)
        return nullptr;
    const Token &n1 = peek(1);
    const Token &n2 = peek(2);
    QString name;
    int words = 1;
    // Args skips the rest of the command; NoArgs takes nothing; OneTerm parses one postfix operand
    // plus any chain of `of`/`in` containers, as in `file "a" of folder "b"`.
    enum { Args, NoArgs, OneTerm } shape = Args;
    switch (t.kw) {
    case Kw::Do:
        if (isWordText(n1, "shell") && n2.type == Tok::Word && n2.kw == Kw::Script) {
            name = QStringLiteral("do shell script");
            words = 3;
        } else if (isWordText(n1, "javascript")) {
            name = QStringLiteral("do JavaScript");
            words = 2;
        }
        break;
    case Kw::Display:
        if (isWordText(n1, "dialog") || isWordText(n1, "alert") || isWordText(n1, "notification")) {
            name = QStringLiteral("display ") + src_.mid(n1.pos, n1.len).toString().toLower();
            words = 2;
        }
        break;
    case Kw::Choose:
        if (n1.type == Tok::Word) {
            name = QStringLiteral("choose ") + src_.mid(n1.pos, n1.len).toString().toLower();
            words = 2;
        }
        break;
    case Kw::Clipboard:
        name = QStringLiteral("the clipboard");
        shape = NoArgs;
        if (isWordText(n1, "info")) {
            name = QStringLiteral("clipboard info");
            words = 2;
        }
        break;
    case Kw::Current:
        if (n1.type == Tok::Word && n1.kw == Kw::Date) {
            name = QStringLiteral("current date");
            words = 2;
            shape = NoArgs;
        }
        break;
    case Kw::Path:
        if (n1.type == Tok::Word && n1.kw == Kw::To && !inTarget_) {
            name = QStringLiteral("path to");
            words = 2;
        }
        break;
    case Kw::Run:
    case Kw::Load:
    case Kw::Store:
        if (n1.type == Tok::Word && n1.kw == Kw::Script) {
            name = src_.mid(t.pos, t.len).toString().toLower() + QStringLiteral(" script");
            words = 2;
        }
        break;
    case Kw::Open:
        if (isWordText(n1, "for") && isWordText(n2, "access")) {
            name = QStringLiteral("open for access");
            words = 3;
        } else if (isWordText(n1, "location")) {
            name = QStringLiteral("open location");
            words = 2;
        } else if (startsTerm(n1)) {
            name = QStringLiteral("open");
        }
        break;
    case Kw::Close:
        if (isWordText(n1, "access")) {
            name = QStringLiteral("close access");
            words = 2;
        }
        break;
    case Kw::Info:
        if (isWordText(n1, "for")) {
            name = QStringLiteral("info for");
            words = 2;
        }
        break;
    case Kw::List:
        if (isWordText(n1, "folder") || isWordText(n1, "disks")) {
            name = QStringLiteral("list ") + src_.mid(n1.pos, n1.len).toString().toLower();
            words = 2;
        }
        break;
    case Kw::Mount:
        if (isWordText(n1, "volume")) {
            name = QStringLiteral("mount volume");
            words = 2;
        }
        break;
    case Kw::System:
        if (isWordText(n1, "info") || isWordText(n1, "attribute")) {
            name = QStringLiteral("system ") + src_.mid(n1.pos, n1.len).toString().toLower();
            words = 2;
        }
        break;
    case Kw::Random:
        if (n1.type == Tok::Word && n1.kw == Kw::Number) {
            name = QStringLiteral("random number");
            words = 2;
        }
        break;
    case Kw::Posix:
        if (isWordText(n1, "path") || n1.kw == Kw::Path) {
            name = QStringLiteral("POSIX path");
            words = 2;
        } else if (n1.type == Tok::Word && n1.kw == Kw::File) {
            name = QStringLiteral("POSIX file");
            words = 2;
            shape = OneTerm;
        }
        break;
    case Kw::Read: case Kw::Write: case Kw::Say: case Kw::Delay:
        if (startsTerm(n1))
            name = src_.mid(t.pos, t.len).toString().toLower();
        break;
    case Kw::Beep: case Kw::Activate: case Kw::Launch: case Kw::Quit:
        if (startsTerm(n1) || n1.type == Tok::Newline || n1.type == Tok::End)
            name = src_.mid(t.pos, t.len).toString().toLower();
        break;
    case Kw::Application: case Kw::File: case Kw::Folder: case Kw::Alias: case Kw::Disk: case Kw::Date:
        // `application` takes any term. The other class words are taken as commands only before a
        // string, a parenthesis, a bar word or a plain non-keyword word, so `date` followed by a
        // keyword is not matched here.
        if (startsTerm(n1) && (t.kw == Kw::Application || n1.type == Tok::String || n1.type == Tok::LParen
                               || n1.type == Tok::BarWord || (n1.type == Tok::Word && n1.kw == Kw::None))) {
            name = src_.mid(t.pos, t.len).toString().toLower();
            shape = OneTerm;
        }
        break;
    default:
        break;
    }
    if (name.isEmpty())
        return nullptr;
    matched = true;
    // The node is made after the arguments are consumed, so finish() makes its span cover the
    // whole command. For `display dialog "hi" buttons {"OK"}`, the name is "display dialog" and
    // the rest of the line is skipped.
    i_ += size_t(words);
    if (shape == Args) {
        skipCommandArguments();
    } else if (shape == OneTerm) {
        if (isKw(Kw::Id))
            ++i_;
        parsePostfix();
        while (isKw(Kw::Of) || isKw(Kw::In)) {
            ++i_;
            parsePostfix();
        }
    }
    auto e = node(ExprKind::Outside, start);
    e->name = name;
    return finish(std::move(e));
}

// An item followed by `:` is refused as a record; otherwise the items are full expressions
// separated by commas, and `{}` is an empty list.
ExprPtr Parser::parseListLiteral(size_t start)
{
    ++i_;
    auto e = node(ExprKind::ListLiteral, start);
    if (!acceptTok(Tok::RBrace)) {
        for (;;) {
            e->kids.push_back(parseExpr());
            if (cur().type == Tok::Colon)
                fail(QStringLiteral("Records are not supported; use a list."));
            if (acceptTok(Tok::RBrace))
                break;
            expectTok(Tok::Comma, ",");
        }
    }
    return finish(std::move(e));
}

// `name(args)` becomes a Call, and a trailing `of me` is consumed and dropped. A plain name
// becomes a Var, which `of me` or `of AppleScript` turns into a MyVar.
ExprPtr Parser::parseIdentifier(size_t start)
{
    const QString name = identName(cur());
    ++i_;
    if (cur().type == Tok::LParen) {
        ++i_;
        auto e = node(ExprKind::Call, start);
        e->name = name;
        if (!acceptTok(Tok::RParen)) {
            for (;;) {
                e->kids.push_back(parseExpr());
                if (acceptTok(Tok::RParen))
                    break;
                expectTok(Tok::Comma, ",");
            }
        }
        if (isKw(Kw::Of) && isKw(Kw::Me, 1))
            i_ += 2;
        return finish(std::move(e));
    }
    auto e = node(ExprKind::Var, start);
    e->name = name;
    if (isKw(Kw::Of) && (isKw(Kw::Me, 1) || isKw(Kw::AppleScript, 1))) {
        i_ += 2;
        e->kind = ExprKind::MyVar;
    }
    return finish(std::move(e));
}

ExprPtr Parser::parsePrimary()
{
    NestGuard guard(*this);
    const size_t start = i_;
    const Token &t = cur();
    switch (t.type) {
    case Tok::Number: {
        auto e = node(ExprKind::Literal, start);
        e->literal = t.isInteger ? Value::makeInteger(t.integer) : Value::makeReal(t.number);
        ++i_;
        return finish(std::move(e));
    }
    case Tok::String: {
        ++i_;
        return literalText(start);
    }
    case Tok::LParen: {
        ++i_;
        // Inside parentheses both modes are reset, so `to` and `in` work normally there and are
        // restored afterwards. The inner expression is returned as is, so parentheses add no node.
        const bool savedNoIn = noInContainer_, savedTarget = inTarget_;
        noInContainer_ = false;
        inTarget_ = false;
        ExprPtr inner = parseExpr();
        noInContainer_ = savedNoIn;
        inTarget_ = savedTarget;
        expectTok(Tok::RParen, ")");
        return inner;
    }
    case Tok::LBrace: {
        const bool savedNoIn = noInContainer_, savedTarget = inTarget_;
        noInContainer_ = false;
        inTarget_ = false;
        ExprPtr list = parseListLiteral(start);
        noInContainer_ = savedNoIn;
        inTarget_ = savedTarget;
        return list;
    }
    case Tok::Chevron: {
        ClassId id;
        // For a chevron token, classFromWord either sets id and consumes it or fails, so id is
        // always set here.
        classFromWord(id);
        auto e = node(ExprKind::Literal, start);
        e->literal = Value::makeClass(id);
        return finish(std::move(e));
    }
    case Tok::Ordinal: {
        ExprPtr spec = parseElementSpec(start);
        if (!spec)
            expected(QStringLiteral("element name"));
        return attachContainer(std::move(spec));
    }
    case Tok::BarWord:
        return parseIdentifier(start);
    case Tok::Word:
        break;
    default:
        expected(QStringLiteral("expression"));
    }

    bool outside = false;
    // Outside commands are tried before the keyword table, so phrases such as `display dialog`,
    // `current date` and `path to` never reach the cases below.
    if (ExprPtr o = parseOutside(start, outside); outside)
        return o;

    auto literal = [&](Value v) {
        ++i_;
        auto e = node(ExprKind::Literal, start);
        e->literal = std::move(v);
        return finish(std::move(e));
    };
    // The operand of these word operators is read with parseUnary, so `count of x & y` counts only
    // x; the caller finishes the node.
    auto command = [&](ExprKind kind, int words) {
        i_ += size_t(words);
        auto e = node(kind, start);
        e->kids.push_back(parseUnary());
        return e;
    };
    // words is the number of property words to skip; attachContainer then takes the `of` and the
    // container. For `length of x`, words is 1.
    auto property = [&](Prop prop, int words) {
        i_ += size_t(words);
        auto e = node(ExprKind::Property, start);
        e->op = std::uint8_t(prop);
        e->kids.push_back(nullptr);
        return attachContainer(std::move(e));
    };

    switch (t.kw) {
    case Kw::True: return literal(Value::makeBoolean(true));
    case Kw::False: return literal(Value::makeBoolean(false));
    case Kw::Missing:
        if (isKw(Kw::Value, 1)) {
            ++i_;
            return literal(Value::makeMissing());
        }
        break;
    // In expression position, these words are the matching one-character texts; `return` as a
    // statement is handled earlier in parseStatement.
    case Kw::Space: return literal(Value::makeText(QStringLiteral(" ")));
    case Kw::Tab: return literal(Value::makeText(QStringLiteral("\t")));
    case Kw::Return: return literal(Value::makeText(QStringLiteral("\r")));
    case Kw::Linefeed: return literal(Value::makeText(QStringLiteral("\n")));
    case Kw::Quote: return literal(Value::makeText(QStringLiteral("\"")));
    case Kw::Pi: return literal(Value::makeReal(3.14159265358979));
    case Kw::Result:
        ++i_;
        return finish(node(ExprKind::Result, start));
    case Kw::Me:
    case Kw::It:
    case Kw::AppleScript:
        ++i_;
        if (t.kw == Kw::AppleScript || t.kw == Kw::Me) {
            auto e = node(ExprKind::Me, start);
            return finish(std::move(e));
        }
        return finish(node(ExprKind::Me, start));
    // `my text item delimiters` gives a Tid node. `my foo` turns the Var into a MyVar, while `my
    // f()` stays a Call.
    case Kw::My:
    case Kw::Its: {
        ++i_;
        if (isKw(Kw::Text) && isKw(Kw::Item, 1) && isKw(Kw::Delimiters, 2)) {
            i_ += 3;
            return finish(node(ExprKind::Tid, start));
        }
        if (!isIdent(cur()))
            expected(QStringLiteral("identifier"));
        ExprPtr e = parseIdentifier(start);
        if (e->kind == ExprKind::Var)
            e->kind = ExprKind::MyVar;
        return e;
    }
    // Covers `text item delimiters` (with an optional `of AppleScript`), `text item(s) …` and
    // `text <index> of …`. If no element specifier forms, the bare word is the text class.
    case Kw::Text:
        if (isKw(Kw::Item, 1) && isKw(Kw::Delimiters, 2)) {
            i_ += 3;
            if (isKw(Kw::Of) && isKw(Kw::AppleScript, 1))
                i_ += 2;
            return finish(node(ExprKind::Tid, start));
        }
        if (isKw(Kw::Item, 1) || isKw(Kw::Items, 1) || startsIndex(peek())) {
            ExprPtr spec = parseElementSpec(start);
            if (spec)
                return attachContainer(std::move(spec));
        }
        return literal(Value::makeClass(ClassId::Text));
    // `character id n` gives a CharacterId node, `character <index> of x` gives an element, and a
    // bare `character` gives the class.
    case Kw::Character:
        if (isKw(Kw::Id, 1))
            return finish(command(ExprKind::CharacterId, 2));
        if (startsIndex(peek()))
            return attachContainer(parseElementSpec(start));
        return literal(Value::makeClass(ClassId::Character));
    case Kw::Item: case Kw::Items: case Kw::Characters: case Kw::Word: case Kw::Words:
    case Kw::Paragraph: case Kw::Paragraphs: case Kw::Every:
    case Kw::First: case Kw::Second: case Kw::Third: case Kw::Fourth: case Kw::Fifth:
    case Kw::Sixth: case Kw::Seventh: case Kw::Eighth: case Kw::Ninth: case Kw::Tenth: case Kw::Last: {
        ExprPtr spec = parseElementSpec(start);
        if (!spec)
            expected(QStringLiteral("element index"));
        return attachContainer(std::move(spec));
    }
    case Kw::Middle: case Kw::Front: case Kw::Back:
        if (ExprPtr spec = parseElementSpec(start))
            return attachContainer(std::move(spec));
        break;
    // `end of x` / `beginning of x` give an EndRef whose flag marks `end`. A `beginning` without
    // `of` falls through to the identifier path, and a stray `end` is an error.
    case Kw::End:
    case Kw::Beginning:
        if (isKw(Kw::Of, 1)) {
            ++i_;
            auto e = node(ExprKind::EndRef, start);
            e->flag = t.kw == Kw::End;
            e->kids.push_back(nullptr);
            return attachContainer(std::move(e));
        }
        if (t.kw == Kw::End)
            expected(QStringLiteral("expression"));
        break;
    case Kw::Length:
        if (isKw(Kw::Of, 1))
            return property(Prop::Length, 1);
        break;
    case Kw::Class:
        if (isKw(Kw::Of, 1))
            return property(Prop::Class, 1);
        return literal(Value::makeClass(ClassId::Class));
    case Kw::Id:
        if (isKw(Kw::Of, 1))
            return property(Prop::Id, 1);
        break;
    case Kw::Reverse:
        if (isKw(Kw::Of, 1))
            return property(Prop::Reverse, 1);
        break;
    case Kw::Rest:
        if (isKw(Kw::Of, 1))
            return property(Prop::Rest, 1);
        break;
    case Kw::Contents:
        if (isKw(Kw::Of, 1))
            return property(Prop::Contents, 1);
        break;
    case Kw::Quoted:
        if (isKw(Kw::Form, 1) && isKw(Kw::Of, 2))
            return property(Prop::QuotedForm, 2);
        break;
    case Kw::Count:
        if (isKw(Kw::Of, 1))
            return finish(command(ExprKind::Count, 2));
        if (startsTerm(peek()))
            return finish(command(ExprKind::Count, 1));
        break;
    case Kw::Number:
        if (isKw(Kw::Of, 1))
            return finish(command(ExprKind::Count, 2));
        return literal(Value::makeClass(ClassId::Number));
    // The first operand is read with noInContainer_ set, so in `offset of "b" in "abc"` the `in`
    // separates the operands rather than becoming a container.
    case Kw::Offset:
        if (isKw(Kw::Of, 1)) {
            i_ += 2;
            auto e = node(ExprKind::Offset, start);
            const bool saved = noInContainer_;
            noInContainer_ = true;
            e->kids.push_back(parseUnary());
            noInContainer_ = saved;
            expectKw(Kw::In, "in");
            e->kids.push_back(parseUnary());
            return finish(std::move(e));
        }
        break;
    case Kw::Ascii:
        if (isKw(Kw::Character, 1))
            return finish(command(ExprKind::AsciiCharacter, 2));
        if (isKw(Kw::Number, 1))
            return finish(command(ExprKind::AsciiNumber, 2));
        break;
    // `round x [rounding …]`; op carries the mode, and `to nearest` is the same as giving none.
    case Kw::Round:
        if (startsTerm(peek()) || peek().type == Tok::Minus) {
            auto e = command(ExprKind::Round, 1);
            Rounding mode = Rounding::ToNearest;
            if (accept(Kw::Rounding)) {
                if (accept(Kw::Up)) {
                    mode = Rounding::Up;
                } else if (accept(Kw::Down)) {
                    mode = Rounding::Down;
                } else if (accept(Kw::Toward)) {
                    expectKw(Kw::Zero, "zero");
                    mode = Rounding::TowardZero;
                } else if (accept(Kw::To)) {
                    expectKw(Kw::Nearest, "nearest");
                } else if (accept(Kw::As)) {
                    expectKw(Kw::Taught, "taught");
                    expectKw(Kw::In, "in");
                    expectKw(Kw::School, "school");
                    mode = Rounding::AsTaughtInSchool;
                } else {
                    expected(QStringLiteral("“up”, “down”, “toward zero”, “to nearest” or “as taught in school”"));
                }
            }
            e->op = std::uint8_t(mode);
            return finish(std::move(e));
        }
        break;
    // `get x` yields x's own node; the word adds nothing.
    case Kw::Get:
        ++i_;
        return parseExpr();
    case Kw::Integer: return literal(Value::makeClass(ClassId::Integer));
    case Kw::Real: return literal(Value::makeClass(ClassId::Real));
    case Kw::String: return literal(Value::makeClass(ClassId::Text));
    case Kw::List: return literal(Value::makeClass(ClassId::List));
    case Kw::Boolean: return literal(Value::makeClass(ClassId::Boolean));
    case Kw::Record: return literal(Value::makeClass(ClassId::Record));
    case Kw::Unicode:
        if (isKw(Kw::Text, 1)) {
            ++i_;
            return literal(Value::makeClass(ClassId::Text));
        }
        break;
    default:
        break;
    }
    // Soft keywords with no special meaning above are ordinary names.
    if (isIdent(t))
        return parseIdentifier(start);
    expected(QStringLiteral("expression"));
}

} // namespace

// Returns true when the whole source parsed. On failure, error holds the number, message and span,
// and program may already hold parts parsed before the error. Lexer errors come back through
// LexError rather than an exception.
bool parseProgram(QStringView source, Program &program, SyntaxError &error, CompileBudget &budget)
{
    auto stopped = [&error](const CompileStop &stop) {
        error.number = stop.number;
        error.message = stop.message;
        error.pos = stop.pos;
        error.len = stop.len;
        error.byClock = stop.byClock;
        return false;
    };
    LexError lexError;
    std::vector<Token> tokens;
    try {
        tokens = lex(source, lexError, budget);
    } catch (const CompileStop &stop) {
        return stopped(stop);
    }
    if (lexError.failed) {
        error.number = lexError.number;
        error.message = lexError.message;
        error.pos = lexError.pos;
        error.len = lexError.len;
        return false;
    }
    Parser parser(source, std::move(tokens), budget);
    try {
        parser.parse(program);
    } catch (const ParseFailure &f) {
        error = f.error;
        return false;
    } catch (CompileStop &stop) {
        // Parser stops carry the current token's span, so the report points at where parsing had
        // reached.
        stop.pos = parser.current().pos;
        stop.len = parser.current().len;
        return stopped(stop);
    }
    return true;
}

} // namespace quillon::applescript
