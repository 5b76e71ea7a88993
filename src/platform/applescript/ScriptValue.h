#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace quillon::applescript {

enum class ValueKind : std::uint8_t {
    NoValue,
    Missing,
    Boolean,
    Integer,
    Real,
    Text,
    List,
    Class,
    Script,
};

// Class constants a script can name (`as text`, `class of x`).
enum class ClassId : std::uint8_t {
    Text,
    Integer,
    Real,
    Number,
    List,
    Boolean,
    Class,
    Record,
    Character,
    MissingValue,
    Script,
    Handler,
};

QString className(ClassId id);

struct Value;
using ValueList = std::vector<Value>;
using ListPtr = std::shared_ptr<ValueList>;

// Integers are 30-bit signed like the language's; larger results become reals.
constexpr std::int64_t kMaxInteger = 536870911;
constexpr std::int64_t kMinInteger = -536870912;

struct Value
{
    ValueKind kind = ValueKind::NoValue;
    union {
        bool boolean;
        std::int64_t integer;
        double real;
        ClassId classId;
    };
    QString text;
    ListPtr list;   // shared by reference: `set` shares, `copy` copies

    Value() : integer(0) {}
    Value(const Value &) = default;
    Value(Value &&) noexcept = default;
    Value &operator=(const Value &) = default;
    Value &operator=(Value &&) noexcept = default;
    ~Value()
    {
        if (list)
            releaseList();
    }

    static Value makeText(QString t)
    {
        Value v;
        v.kind = ValueKind::Text;
        v.text = std::move(t);
        return v;
    }
    static Value makeInteger(std::int64_t i)
    {
        Value v;
        v.kind = ValueKind::Integer;
        v.integer = i;
        return v;
    }
    static Value makeReal(double r)
    {
        Value v;
        v.kind = ValueKind::Real;
        v.real = r;
        return v;
    }
    // An integer when it fits, a real otherwise.
    static Value makeNumber(std::int64_t i)
    {
        if (i > kMaxInteger || i < kMinInteger)
            return makeReal(double(i));
        return makeInteger(i);
    }
    static Value makeBoolean(bool b)
    {
        Value v;
        v.kind = ValueKind::Boolean;
        v.boolean = b;
        return v;
    }
    static Value makeList(ValueList items = {})
    {
        Value v;
        v.kind = ValueKind::List;
        v.list = std::make_shared<ValueList>(std::move(items));
        return v;
    }
    static Value makeClass(ClassId id)
    {
        Value v;
        v.kind = ValueKind::Class;
        v.classId = id;
        return v;
    }
    static Value makeMissing()
    {
        Value v;
        v.kind = ValueKind::Missing;
        return v;
    }
    static Value makeScript()
    {
        Value v;
        v.kind = ValueKind::Script;
        return v;
    }

    bool isNumber() const { return kind == ValueKind::Integer || kind == ValueKind::Real; }
    double toDouble() const { return kind == ValueKind::Integer ? double(integer) : real; }

private:
    // Frees nested lists this value alone holds one level at a time, so
    // that a list nested a million deep does not take a stack frame a level.
    void releaseList() noexcept;
};

ClassId classOf(const Value &v);

// The language's text form of a real: up to 12 significant digits, always
// with a fraction, exponent form for magnitudes from 1.0E+4 up and from
// 1.0E-4 down.
QString formatReal(double r);

// Source-like form for messages and logs ({1, "a"}, 2.5, missing value).
// Deeply nested or self-containing lists are cut short with "...".
QString displayForm(const Value &v, int depth = 0);

// Text to number: an integer when the text is one that fits, else a real.
// Surrounding white space is allowed. Empty optional when it is no number.
bool parseNumber(QStringView text, Value &out);

// Round half to even, the default rounding of the language.
double roundHalfEven(double r);

} // namespace quillon::applescript
