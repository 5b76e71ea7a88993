/*
 * The base of every renaming rule. It keeps a kind's option values in a list that runs parallel to
 * the kind's declared specs and reads them back as typed values. It tells the delegate about
 * changes to observed options, and it turns radio-style position options into clamped insertion
 * points. Options are written by name through optionIndex or by index through setOptionAt; each
 * write is followed by notifyChange. The delegate is reached through a shared handle that the
 * delegate clears when it is destroyed, so a rule that outlives its delegate finds null. Position
 * sums saturate at the 64-bit range before they are clamped to the text.
 */
#include "engine/RenamingRule.h"

#include "engine/Tokens.h"
#include "platform/TextSearch.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {

namespace {

const QString kNoObservePrefix = QStringLiteral("no_observe_");

// Keeps a position within 0..length inclusive: -3 on a length of 10 gives 0, and 15 gives 10.
qint64 clampPosition(qint64 position, qint64 length)
{
    return std::clamp<qint64>(position, 0, length);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    // Adding a positive b can only overflow upward, and adding a negative b can only overflow
    // downward, so the sign of b picks the bound. For example, max + 1 gives max.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 r;
    // Subtracting a negative b is what overflows upward: saturatingSub(10, min) gives max, which
    // the callers then clamp to the length.
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

} // namespace

// The handle owns a pointer back to this delegate; rules keep copies of the shared_ptr, not the
// raw delegate pointer.
RenamingRuleDelegate::RenamingRuleDelegate() : handle_(std::make_shared<RenamingRuleDelegate *>(this)) {}

// Nulling the shared pointee, rather than resetting handle_, lets every rule's copy see null from
// then on.
RenamingRuleDelegate::~RenamingRuleDelegate()
{
    *handle_ = nullptr;
}

RenamingRule::RenamingRule() : enabled_(true), disclosureBtnMode_(false) {}

RenamingRule::~RenamingRule()
{
    // Teardown: deleting or replacing a rule recomputes the preview.
    if (RenamingRuleDelegate *d = delegate())
        d->didChangeRuleSettings();
}

bool RenamingRule::shouldIgnoreFileExtension() const
{
    // By default every kind sets the extension aside, unless it overrides this.
    return true;
}

void RenamingRule::prepareForPass(const FileList &) {}

void RenamingRule::finishPass() {}

bool RenamingRule::enabled() const
{
    return flagValue(enabled_);
}

bool RenamingRule::disclosureBtnMode() const
{
    return flagValue(disclosureBtnMode_);
}

RenamingRuleDelegate *RenamingRule::delegate() const
{
    // delegate_ is empty when no delegate was ever set, and holds null once that delegate has been
    // destroyed; both cases read as null.
    return delegate_ ? *delegate_ : nullptr;
}

void RenamingRule::setDelegate(RenamingRuleDelegate *delegate)
{
    delegate_ = delegate ? delegate->weakHandle() : RenamingRuleDelegate::Handle();
}

void RenamingRule::initOptions()
{
    const QList<OptionSpec> &specs = optionSpecs();
    // Clearing first makes a repeated call start again from the defaults. Appending in spec order
    // keeps index i of options_ matched to spec i.
    options_.clear();
    options_.reserve(specs.size());
    for (const OptionSpec &spec : specs)
        options_.append(spec.defaultValue);
}

// A linear search in which the first match wins. It returns -1 for an unknown name; option() turns
// that into an invalid QVariant and setOption ignores it.
int RenamingRule::optionIndex(const QString &name) const
{
    const QList<OptionSpec> &specs = optionSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        if (specs[i].name == name)
            return i;
    }
    return -1;
}

QVariant RenamingRule::option(const QString &name) const
{
    const int i = optionIndex(name);
    return i < 0 ? QVariant() : optionAt(i);
}

void RenamingRule::setOption(const QString &name, const QVariant &value)
{
    const int i = optionIndex(name);
    if (i >= 0)
        setOptionAt(i, value);
}

const QVariant &RenamingRule::optionAt(int index) const
{
    // An out-of-range index yields a reference to one shared static empty variant, so the returned
    // reference never dangles.
    static const QVariant absent;
    return index >= 0 && index < options_.size() ? options_[index] : absent;
}

void RenamingRule::setOptionAt(int index, const QVariant &value)
{
    if (index < 0 || index >= options_.size())
        return;
    options_[index] = value;
    // Notifies after the write, so the delegate sees the new value. It notifies even when the
    // value equals the old one.
    notifyChange(index);
}

void RenamingRule::notifyChange(int index)
{
    // index was checked by setOptionAt against options_, which initOptions sized from
    // optionSpecs().
    if (!isObservedOption(optionSpecs()[index].name))
        return;
    if (RenamingRuleDelegate *d = delegate())
        d->didChangeRuleSettings();
}

bool RenamingRule::isObservedOption(const QString &name)
{
    // "no_observe_cache" is neither observed nor archived; "text" is both.
    return !name.startsWith(kNoObservePrefix);
}

QStringList RenamingRule::archivedOptionNames() const
{
    QStringList names;
    for (const OptionSpec &spec : optionSpecs()) {
        if (isObservedOption(spec.name))
            names.append(spec.name);
    }
    return names;
}

bool RenamingRule::flagValue(const QVariant &value)
{
    // Numbers read true when they are nonzero (0.5 is true). Strings and every other type read
    // false, even the text "true".
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0;
    default:
        return false;
    }
}

qint64 RenamingRule::integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
        return qint64(value.toUInt());
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong();
        // Unsigned values above the qint64 maximum saturate rather than wrap to a negative number.
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN has no integer value and reads as 0. The two bounds below also catch the infinities,
        // and the cast truncates toward zero, so -2.7 gives -2.
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default:
        return 0;
    }
}

namespace {

// The attributed text a variant holds, read in place: rules read their
// options for every item on several threads, and a copy would count the
// shared text's references from all of them.
const AttributedString *heldAttributedString(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<AttributedString>())
        return nullptr;
    return static_cast<const AttributedString *>(value.constData());
}

} // namespace

QString RenamingRule::textValue(const QVariant &value)
{
    // Only a QString or an attributed text yields text; numbers and other types read as empty.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (const AttributedString *a = heldAttributedString(value))
        return a->string();
    return QStringLiteral("");
}

AttributedString RenamingRule::attributedTextValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<AttributedString>())
        return value.value<AttributedString>();
    if (value.typeId() == QMetaType::QString)
        return AttributedString(value.toString());
    return AttributedString();
}

QStringList RenamingRule::textListValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList out;
        // Non-string elements are dropped, so ["a", 3, "b"] reads as ["a", "b"].
        for (const QVariant &v : value.toList()) {
            if (v.typeId() == QMetaType::QString)
                out.append(v.toString());
        }
        return out;
    }
    return {};
}

AttributedString RenamingRule::createAttrStringFromTokens(const QString &plain)
{
    return tokens::createAttrStringFromTokens(plain);
}

QString RenamingRule::parseAttrStringWithTokens(const AttributedString &text, const File &file)
{
    return tokens::parseAttrStringWithTokens(&text, file);
}

QString RenamingRule::parseAttrStringWithTokens(const QVariant &text, const File &file)
{
    if (const AttributedString *a = heldAttributedString(text))
        return tokens::parseAttrStringWithTokens(a, file);
    if (text.typeId() == QMetaType::QString) {
        // A plain QString is wrapped in a temporary attributed text so that its tokens are parsed
        // the same way.
        const AttributedString a(text.toString());
        return tokens::parseAttrStringWithTokens(&a, file);
    }
    // A variant holding neither kind of text is passed on as null.
    return tokens::parseAttrStringWithTokens(nullptr, file);
}

qint64 RenamingRule::calculatePositionFor(const QString &text, const QVariant &startRadio, const QVariant &endRadio,
                                          const QVariant &posFromStartRadio, const QVariant &posFromEndRadio,
                                          const QVariant &charTextRadio, const QVariant &posFromStart,
                                          const QVariant &posFromEnd, const QVariant &charText,
                                          const QVariant &charTextFrom, const QVariant &charTextOccurence,
                                          const QVariant &charTextShift)
{
    const qint64 length = text.size();
    // The radios are tested in a fixed order and the first set one wins. From the end, 3 on a
    // length of 10 gives 7, while 20 gives -10, which is clamped to 0.
    if (flagValue(startRadio))
        return 0;
    if (flagValue(endRadio))
        return length;
    if (flagValue(posFromStartRadio))
        return clampPosition(integerValue(posFromStart), length);
    if (flagValue(posFromEndRadio))
        return clampPosition(saturatingSub(length, integerValue(posFromEnd)), length);
    if (flagValue(charTextRadio)) {
        const QString anchor = textValue(charText);
        // An empty anchor cannot be searched for, so it yields the start.
        if (anchor.isEmpty())
            return 0;
        // Any value other than exactly "Beginning", absent included, counts occurrences from the
        // end.
        const bool fromBeginning = textValue(charTextFrom) == QLatin1String("Beginning");
        const qint64 found = getSubStringPosition(anchor, text, integerValue(charTextOccurence), !fromBeginning);
        // For "a_b_c" with anchor "_", occurrence 2 from the beginning finds 3; a shift of 1 gives
        // 4.
        return clampPosition(saturatingAdd(found, integerValue(charTextShift)), length);
    }
    // With no radio set, the position is the start.
    return 0;
}

qint64 RenamingRule::getSubStringPosition(const QString &anchor, const QString &text, qint64 occurence, bool fromEnd)
{
    const qint64 length = text.size();
    const QList<textsearch::Match> matches = textsearch::findAll(text, anchor, true, true);
    const qint64 k = matches.size();
    // When the occurrence is below 1 or exceeds the match count, the result is the end of the text
    // when counting from the end, and the start otherwise.
    if (occurence < 1 || k < occurence)
        return fromEnd ? length : 0;
    // With 3 matches, occurrence 2 from the end selects matches[1]. The result is the match's
    // start, not its end.
    return fromEnd ? matches[k - occurence].start : matches[occurence - 1].start;
}

qint64 RenamingRule::safePositionForString(const QString &text, qint64 position)
{
    // Clamps a position into 0..text.size().
    return clampPosition(position, text.size());
}

} // namespace quillon
