/*
 * Implements the script language's value helpers: freeing nested lists without recursion, naming
 * classes, producing text forms of values and parsing text into numbers. formatReal builds the
 * language's real text from a "%.11e" rendering, and displayForm calls formatReal and itself to
 * turn lists into source-like text. parseNumber checks the text's shape by hand before QByteArray
 * converts it, so an integer text outside the 30-bit range is read again as a real.
 */
#include "platform/applescript/ScriptValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillon::applescript {

// Every nested list is taken out of its parent before the parent is freed,
// and looked into only once the last hold on it is the walk's own.
void Value::releaseList() noexcept
{
    // Another holder still shares this list, so dropping this value's reference frees nothing and
    // there is nothing to walk.
    if (list.use_count() != 1)
        return;
    auto holdsList = [](const Value &item) { return bool(item.list); };
    // A list with no nested lists is freed by the member destructor alone, so the walk starts only
    // when some item holds a list.
    if (std::none_of(list->begin(), list->end(), holdsList))
        return;
    std::vector<ListPtr> pending;
    // Moving the pointer out leaves this value's list empty, so the member destructor that runs
    // afterwards has nothing left to free.
    pending.push_back(std::move(list));
    while (!pending.empty()) {
        ListPtr current = std::move(pending.back());
        pending.pop_back();
        // A nested list that is shared elsewhere outlives the walk, and its children are left as
        // they are.
        if (current.use_count() != 1)
            continue;
        // Children are moved onto the stack before current goes out of scope. When current is
        // destroyed, each item's list pointer is already empty, so its destructor does not call
        // releaseList and the stack stays one frame deep.
        for (Value &item : *current)
            if (item.list)
                pending.push_back(std::move(item.list));
    }
}

QString className(ClassId id)
{
    switch (id) {
    case ClassId::Text: return QStringLiteral("text");
    case ClassId::Integer: return QStringLiteral("integer");
    case ClassId::Real: return QStringLiteral("real");
    case ClassId::Number: return QStringLiteral("number");
    case ClassId::List: return QStringLiteral("list");
    case ClassId::Boolean: return QStringLiteral("boolean");
    case ClassId::Class: return QStringLiteral("class");
    case ClassId::Record: return QStringLiteral("record");
    case ClassId::Character: return QStringLiteral("character");
    case ClassId::MissingValue: return QStringLiteral("missing value");
    case ClassId::Script: return QStringLiteral("script");
    case ClassId::Handler: return QStringLiteral("handler");
    }
    return QString();
}

ClassId classOf(const Value &v)
{
    switch (v.kind) {
    case ValueKind::Text: return ClassId::Text;
    case ValueKind::Integer: return ClassId::Integer;
    case ValueKind::Real: return ClassId::Real;
    case ValueKind::Boolean: return ClassId::Boolean;
    case ValueKind::List: return ClassId::List;
    case ValueKind::Class: return ClassId::Class;
    case ValueKind::Missing: return ClassId::MissingValue;
    case ValueKind::Script: return ClassId::Script;
    case ValueKind::NoValue: break;
    }
    // NoValue has no class of its own and is reported as Class.
    return ClassId::Class;
}

QString formatReal(double r)
{
    if (std::isnan(r))
        return QStringLiteral("NaN");
    if (std::isinf(r))
        return r > 0 ? QStringLiteral("1.0E+308") : QStringLiteral("-1.0E+308");
    if (r == 0)
        return QStringLiteral("0.0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.11e", r);   // 12 significant digits
    // buf: [-]d.ddddddddddde[+-]xx
    QString s = QString::fromLatin1(buf);
    const qsizetype ePos = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(ePos);
    // For example, 12345.678 renders as 1.23456780000e+04, which gives mantissa 1.23456780000 and
    // exponent 4.
    const int exponent = s.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    QString digits = mantissa;
    digits.remove(QLatin1Char('.'));   // 12 digits, first one nonzero
    // Trailing zeros are dropped, but one digit always stays: 123456780000 becomes 12345678.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    // Exponent 4 takes the E form, so 12345.678 becomes 1.2345678E+4.
    if (exponent >= 4 || exponent <= -4) {
        out = digits.left(1) + QLatin1Char('.') + (digits.size() > 1 ? digits.mid(1) : QStringLiteral("0"));
        out += QLatin1Char('E');
        out += QLatin1Char(exponent < 0 ? '-' : '+');
        out += QString::number(std::abs(exponent));
    } else if (exponent >= 0) {
        // For 1500 (exponent 3, digits "15"), the integer part is padded to "1500" and the empty
        // fraction shows as 0, giving 1500.0.
        QString intPart = digits.left(exponent + 1);
        while (intPart.size() < exponent + 1)
            intPart += QLatin1Char('0');
        QString frac = digits.mid(exponent + 1);
        out = intPart + QLatin1Char('.') + (frac.isEmpty() ? QStringLiteral("0") : frac);
    } else {
        // Puts -exponent-1 zeros after the point: 0.00125 (exponent -3, digits "125") becomes
        // 0.00125.
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return negative ? QLatin1Char('-') + out : out;
}

// Wraps text in double quotes and puts a backslash before each quote or backslash inside it.
static QString quoted(const QString &t)
{
    QString out;
    out.reserve(t.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : t) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString displayForm(const Value &v, int depth)
{
    switch (v.kind) {
    case ValueKind::NoValue: return QString();
    case ValueKind::Missing: return QStringLiteral("missing value");
    case ValueKind::Boolean: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Integer: return QString::number(v.integer);
    case ValueKind::Real: return formatReal(v.real);
    case ValueKind::Text: return quoted(v.text);
    case ValueKind::Class: return className(v.classId);
    case ValueKind::Script: return QStringLiteral("«script»");
    case ValueKind::List: {
        // Past eight levels of nesting the list is cut short. This also ends the recursion for a
        // list that contains itself.
        if (depth > 8)
            return QStringLiteral("{...}");
        QString out = QStringLiteral("{");
        const ValueList &items = *v.list;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            // The length is checked before each item is appended, so the last item added can push
            // the text past 2000 characters.
            if (out.size() > 2000) {
                out += QStringLiteral("...");
                break;
            }
            out += displayForm(items[i], depth + 1);
        }
        out += QLatin1Char('}');
        return out;
    }
    }
    return QString();
}

bool parseNumber(QStringView text, Value &out)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))
        ++i;
    bool digitsSeen = false, isInteger = true;
    // Only ASCII digits count, so the Latin-1 conversion below keeps every character that was
    // accepted.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        digitsSeen = true;
    }
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        isInteger = false;
        ++i;
        while (i < t.size() && t[i].unicode() < 128 && t[i].isDigit()) {
            ++i;
            digitsSeen = true;
        }
    }
    // A sign alone or a lone point is no number, but ".5" and "5." are.
    if (!digitsSeen)
        return false;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        isInteger = false;
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            ++i;
        bool expDigits = false;
        while (i < t.size() && t[i].unicode() < 128 && t[i].isDigit()) {
            ++i;
            expDigits = true;
        }
        // An "e" with no exponent digits, as in "1e" or "2e+", rejects the whole text.
        if (!expDigits)
            return false;
    }
    if (i != t.size())
        return false;
    const QByteArray latin = t.toLatin1();
    // An integer text outside the 30-bit range, such as 536870912, fails this check and is read
    // again below as a real.
    if (isInteger) {
        bool ok = false;
        const qlonglong n = latin.toLongLong(&ok);
        if (ok && n <= kMaxInteger && n >= kMinInteger) {
            out = Value::makeInteger(n);
            return true;
        }
    }
    bool ok = false;
    const double d = latin.toDouble(&ok);
    // A value that overflows to infinity, as 1e400 does, makes the text no number.
    if (!ok || !std::isfinite(d))
        return false;
    out = Value::makeReal(d);
    return true;
}

double roundHalfEven(double r)
{
    // For example, 2.5 rounds to 2 and 3.5 rounds to 4.
    return std::nearbyint(r);   // default floating-point rounding mode is to nearest, ties to even
}

} // namespace quillon::applescript
