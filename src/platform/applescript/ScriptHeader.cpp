/*
 * Builds the `set` lines that a script text begins with, and keeps each line's value as data
 * beside the lengths of its written text. Each setter works out how long its value will be once
 * written and hands that length to add, so size() is known before any text exists. appendTo writes
 * the lines in exactly that form, and text() reserves size() units for them. sameShape compares
 * kinds and variable names but not values, which lets one compiled body serve headers that differ
 * only in their values.
 */
#include "platform/applescript/ScriptHeader.h"

namespace quillon::applescript {

namespace {

bool isEscaped(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('"');
}

} // namespace

ScriptHeader::Line &ScriptHeader::add(Kind kind, QLatin1StringView variable, int valueLength)
{
    Line &line = lines_.emplace_back();
    line.kind = kind;
    line.variable = variable;
    line.valueLength = valueLength;
    // valueOffset adds 8 for "set " and " to ": variable x with value 42 gives a line of 1 + 8 + 2
    // = 11 units.
    line.length = valueOffset(line) + valueLength;
    size_ += line.length + 1;
    return line;
}

void ScriptHeader::setText(QLatin1StringView variable, const QString &value)
{
    qsizetype escapes = 0;
    for (QChar c : value)
        escapes += isEscaped(c);
    // The value a"b gives 3 units, plus 1 for its escape and 2 for the quotes, so 6 in all.
    add(Kind::Text, variable, int(value.size() + escapes + 2)).text = value;
}

void ScriptHeader::setNumber(QLatin1StringView variable, std::uint64_t value)
{
    int digits = 1;
    for (std::uint64_t v = value; v >= 10; v /= 10)
        ++digits;
    add(Kind::Number, variable, digits).number = value;
}

void ScriptHeader::setBoolean(QLatin1StringView variable, bool value)
{
    add(Kind::Boolean, variable, value ? 4 : 5).boolean = value;
}

void ScriptHeader::setVariable(QLatin1StringView variable, QLatin1StringView other)
{
    add(Kind::Variable, variable, int(other.size())).text = other;
}

void ScriptHeader::appendTo(QString &out) const
{
    for (const Line &line : lines_) {
        out += QLatin1String("set ");
        out += line.variable;
        out += QLatin1String(" to ");
        switch (line.kind) {
        case Kind::Text:
            out += QLatin1Char('"');
            for (QChar c : line.text) {
                if (isEscaped(c))
                    out += QLatin1Char('\\');
                out += c;
            }
            out += QLatin1Char('"');
            break;
        case Kind::Number: out += QString::number(line.number); break;
        case Kind::Boolean: out += line.boolean ? QLatin1String("true") : QLatin1String("false"); break;
        case Kind::Variable: out += line.text; break;
        }
        out += QLatin1Char('\n');
    }
}

QString ScriptHeader::text() const
{
    QString out;
    out.reserve(size_);
    appendTo(out);
    return out;
}

bool ScriptHeader::sameShape(const ScriptHeader &other) const
{
    if (lines_.size() != other.lines_.size())
        return false;
    for (size_t k = 0; k < lines_.size(); ++k) {
        const Line &a = lines_[k], &b = other.lines_[k];
        if (a.kind != b.kind || a.variable != b.variable || (a.kind == Kind::Variable && a.text != b.text))
            return false;
    }
    return true;
}

} // namespace quillon::applescript
