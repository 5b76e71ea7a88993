#pragma once

#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <vector>

namespace quillon::applescript {

// The `set` lines that a script text begins with, one variable each, kept as
// values as well as text, so that a script compiled once (PreparedScript)
// can run with the values of another header of the same variables.
class ScriptHeader
{
public:
    enum class Kind : std::uint8_t { Text, Number, Boolean, Variable };
    struct Line
    {
        Kind kind = Kind::Text;
        QLatin1StringView variable;
        QString text;            // Text: the value; Variable: the other variable's name
        std::uint64_t number = 0;
        bool boolean = false;
        int length = 0;          // the line without its line feed
        int valueLength = 0;     // the value as written: a text with its quotes
    };

    // set <variable> to "<value>": backslashes doubled, then quotes escaped,
    // so that the literal holds exactly the value.
    void setText(QLatin1StringView variable, const QString &value);
    // set <variable> to <value>, unsigned decimal
    void setNumber(QLatin1StringView variable, std::uint64_t value);
    // set <variable> to true / false
    void setBoolean(QLatin1StringView variable, bool value);
    // set <variable> to <other>
    void setVariable(QLatin1StringView variable, QLatin1StringView other);

    // The lines, each ended by a line feed.
    void appendTo(QString &out) const;
    QString text() const;
    // Length of text().
    qsizetype size() const { return size_; }
    const std::vector<Line> &lines() const { return lines_; }
    // Offset of a line's value from the line's start.
    static int valueOffset(const Line &line) { return int(line.variable.size()) + 8; }
    // Whether `other` sets the same variables in the same order, with values of the same kinds.
    bool sameShape(const ScriptHeader &other) const;

private:
    // A new last line, its lengths set; the caller fills in its value.
    Line &add(Kind kind, QLatin1StringView variable, int valueLength);

    std::vector<Line> lines_;
    qsizetype size_ = 0;
};

} // namespace quillon::applescript
