#pragma once

#include "platform/applescript/ScriptValue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

namespace quillon::applescript {

enum class ExprKind : std::uint8_t {
    Literal,      // literal
    ListLiteral,  // kids
    Var,          // name
    MyVar,        // name: the script's property or global
    Me,
    Tid,          // text item delimiters
    Result,
    Negate,       // kids[0]
    Not,          // kids[0]
    Binary,       // op, kids[0], kids[1]
    And,
    Or,
    Coerce,       // kids[0] as classId
    Element,      // unit, selector; kids[0] container, kids[1], kids[2] indices
    EndRef,       // end of / beginning of kids[0] (flag: true = end)
    Property,     // prop of kids[0]
    Call,         // name(kids...)
    Count,        // count kids[0]
    Offset,       // offset of kids[0] in kids[1]
    AsciiCharacter,
    AsciiNumber,
    CharacterId,
    Round,        // round kids[0], rounding mode in op
    Outside,      // a command that reaches outside the text; name
};

enum class BinOp : std::uint8_t {
    Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
    Eq, Ne, Lt, Gt, Le, Ge,
    Contains, NotContains, In, NotIn, StartsWith, EndsWith,
};

enum class Unit : std::uint8_t { Item, Character, Word, Paragraph, TextItem, Text };

enum class Selector : std::uint8_t { Index, Range, Every, Middle };

enum class Prop : std::uint8_t { Length, Class, Id, Reverse, Rest, Contents, QuotedForm };

enum class Rounding : std::uint8_t { ToNearest, Up, Down, TowardZero, AsTaughtInSchool };

// Nodes live in the program's arena: deleting one only runs its destructor.
struct NodeDeleter
{
    template <class T>
    void operator()(T *node) const
    {
        node->~T();
    }
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr, NodeDeleter>;

struct Expr
{
    ExprKind kind = ExprKind::Literal;
    std::uint8_t op = 0;          // BinOp, Unit, Prop or Rounding
    Selector selector = Selector::Index;
    bool flag = false;
    ClassId classId = ClassId::Text;
    int pos = 0;
    int len = 0;
    int depth = 1;                // nesting depth below this node
    Value literal;
    QString name;                 // lower-cased
    std::vector<ExprPtr> kids;

    BinOp binOp() const { return BinOp(op); }
    Unit unit() const { return Unit(op); }
};

enum class StmtKind : std::uint8_t {
    Set,         // a = target, b = value
    Copy,        // a = target, b = value
    Expression,  // a
    Declaration, // local or global: compile-time only
    If,          // branches, elseBody
    RepeatForever,
    RepeatTimes,     // a
    RepeatWhile,     // a, flag: until
    RepeatFrom,      // name, a from, b to, c by
    RepeatIn,        // name, a
    Exit,
    Return,          // a (may be null)
    Try,             // body; handler: name = message var, name2 = number var, elseBody, flag: has on error
    Error,           // a message, b number
    Considering,     // consider, ignore masks; body
    Log,             // a
    Tell,            // a target; body; flag: outside target (fails when run)
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt, NodeDeleter>;
using StmtList = std::vector<StmtPtr>;

struct Branch
{
    ExprPtr condition;
    StmtList body;
};

struct Stmt
{
    StmtKind kind = StmtKind::Expression;
    bool flag = false;
    int pos = 0;
    int len = 0;
    std::uint32_t consider = 0;
    std::uint32_t ignore = 0;
    ExprPtr a, b, c;
    QString name, name2;
    StmtList body, elseBody;
    std::vector<Branch> branches;
};

// Text comparison attributes (considering / ignoring).
enum Attribute : std::uint32_t {
    AttrCase = 1,
    AttrDiacriticals = 2,
    AttrHyphens = 4,
    AttrPunctuation = 8,
    AttrWhiteSpace = 16,
    AttrNumericStrings = 32,
    AttrExpansion = 64,
};
constexpr std::uint32_t kDefaultConsidered = AttrDiacriticals | AttrHyphens | AttrPunctuation | AttrWhiteSpace | AttrExpansion;

struct Handler
{
    QString name;            // lower-cased
    QString displayName;
    QStringList params;      // lower-cased
    QSet<QString> locals;
    QSet<QString> globals;
    StmtList body;
    int pos = 0;
    int len = 0;
};

struct PropertyDecl
{
    QString name;
    ExprPtr value;
};

struct Program
{
    // First, so that it is released after every node in it.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena =
        std::make_unique<std::pmr::monotonic_buffer_resource>(16384);
    StmtList top;
    std::vector<std::unique_ptr<Handler>> handlers;
    QHash<QString, const Handler *> handlerByName;
    std::vector<PropertyDecl> properties;
    QSet<QString> topLocals;
    QSet<QString> topGlobals;
    const Handler *runHandler = nullptr;

    template <class T>
    std::unique_ptr<T, NodeDeleter> make()
    {
        return std::unique_ptr<T, NodeDeleter>(new (arena->allocate(sizeof(T), alignof(T))) T());
    }
};

} // namespace quillon::applescript
