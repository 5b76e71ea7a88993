/*
 * Keeps a UTF-16 string and a list of attribute runs that together cover it, with adjacent runs
 * holding different attributes. The constructor makes at most one run, and fromRuns and replace
 * end with normalize, which restores that rule. append keeps the rule by merging only at the seam.
 * Attributes compare by value, except attachments, which compare by shared-pointer identity.
 */
#include "platform/AttributedString.h"

#include <algorithm>

namespace quillon {

namespace {

// Two attachment values match only when they hold the same shared pointer, not equal contents. A
// variant that holds no attachment yields a null pointer here.
bool sameAttachment(const QVariant &a, const QVariant &b)
{
    return a.value<TextAttachmentPtr>() == b.value<TextAttachmentPtr>();
}

// QVariantMap iterates in key order, so once the sizes match, walking both maps in step compares
// them key by key.
bool sameAttributes(const QVariantMap &a, const QVariantMap &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
        if (it.key() != jt.key())
            return false;
        // If either side holds an attachment, the values compare by pointer identity instead of
        // QVariant equality.
        if (it.value().metaType() == QMetaType::fromType<TextAttachmentPtr>()
            || jt.value().metaType() == QMetaType::fromType<TextAttachmentPtr>()) {
            if (!sameAttachment(it.value(), jt.value()))
                return false;
        } else if (it.value() != jt.value()) {
            return false;
        }
    }
    return true;
}

} // namespace

AttributedString::AttributedString(const QString &text, const QVariantMap &attributes)
    : string_(text)
{
    // Empty text gets no run, so every run has a positive length.
    if (!text.isEmpty())
        runs_.append(Run{text.size(), attributes});
}

AttributedString AttributedString::withAttachment(const TextAttachmentPtr &attachment)
{
    QVariantMap attributes;
    attributes.insert(kAttachmentAttributeName, QVariant::fromValue(attachment));
    return AttributedString(QString(QChar(kAttachmentCharacter)), attributes);
}

AttributedString AttributedString::fromRuns(const QString &text, const QList<Run> &runs)
{
    AttributedString out;
    out.string_ = text;
    out.runs_ = runs;
    out.normalize();
    return out;
}

void AttributedString::normalize()
{
    // Fit the runs to the text: drop empty runs, cut or extend at the end.
    QList<Run> fitted;
    qsizetype covered = 0;
    for (const Run &run : std::as_const(runs_)) {
        // Runs of zero or negative length are dropped, and so is any run that starts past the end
        // of the text.
        if (run.length <= 0 || covered >= string_.size())
            continue;
        Run r = run;
        // A run that reaches past the end is cut: text of 5 with runs of 3 and 4 gives runs of 3
        // and 2.
        r.length = std::min(r.length, string_.size() - covered);
        covered += r.length;
        // Neighbouring runs with equal attributes merge into one run.
        if (!fitted.isEmpty() && sameAttributes(fitted.last().attributes, r.attributes))
            fitted.last().length += r.length;
        else
            fitted.append(r);
    }
    // Text that no run covers joins a trailing attribute-free run, or gets a new one.
    if (covered < string_.size()) {
        if (!fitted.isEmpty() && fitted.last().attributes.isEmpty())
            fitted.last().length += string_.size() - covered;
        else
            fitted.append(Run{string_.size() - covered, {}});
    }
    runs_ = std::move(fitted);
}

QVariantMap AttributedString::attributesAt(qsizetype index) const
{
    if (index < 0 || index >= string_.size())
        return {};
    qsizetype start = 0;
    for (const Run &run : runs_) {
        // Sums run lengths until it reaches the run that holds index: with runs of 3 and 4, index
        // 5 falls in the second run (3 <= 5 < 7).
        if (index < start + run.length)
            return run.attributes;
        start += run.length;
    }
    return {};
}

TextAttachmentPtr AttributedString::attachmentAt(qsizetype index) const
{
    return attributesAt(index).value(kAttachmentAttributeName).value<TextAttachmentPtr>();
}

void AttributedString::append(const AttributedString &other)
{
    if (other.isEmpty())
        return;
    // Both sides already hold fitted, merged runs: only the two runs that
    // meet can merge, so the cost is that of the appended text alone.
    string_.append(other.string_);
    auto first = other.runs_.cbegin();
    // other is not empty, so it has at least one run and first can be dereferenced.
    if (!runs_.isEmpty() && sameAttributes(runs_.last().attributes, first->attributes)) {
        runs_.last().length += first->length;
        ++first;
    }
    for (; first != other.runs_.cend(); ++first)
        runs_.append(*first);
}

void AttributedString::append(const QString &text, const QVariantMap &attributes)
{
    append(AttributedString(text, attributes));
}

void AttributedString::replace(qsizetype start, qsizetype length, const AttributedString &replacement)
{
    // start is clamped to [0, size] and length to what remains: on 10 characters, replace(8, 5, r)
    // replaces [8, 10).
    start = std::clamp<qsizetype>(start, 0, string_.size());
    length = std::clamp<qsizetype>(length, 0, string_.size() - start);

    QList<Run> out;
    qsizetype pos = 0;
    bool inserted = false;
    auto insertReplacement = [&] {
        out.append(replacement.runs_);
        inserted = true;
    };
    for (const Run &run : std::as_const(runs_)) {
        const qsizetype runStart = pos, runEnd = pos + run.length;
        pos = runEnd;
        // Part before the replaced range.
        if (runStart < start)
            out.append(Run{std::min(runEnd, start) - runStart, run.attributes});
        // The replacement goes in once, at the first run that reaches start. When the text has no
        // runs, the check after the loop inserts it.
        if (!inserted && runEnd >= start)
            insertReplacement();
        // Part after the replaced range.
        if (runEnd > start + length) {
            const qsizetype from = std::max(runStart, start + length);
            out.append(Run{runEnd - from, run.attributes});
        }
    }
    if (!inserted)
        insertReplacement();
    string_.replace(start, length, replacement.string_);
    runs_ = std::move(out);
    // normalize merges the seams on both sides of the replacement.
    normalize();
}

bool AttributedString::operator==(const AttributedString &other) const
{
    // Runs are compared pairwise in order. Because both sides are normalized, equal content gives
    // equal run lists.
    if (string_ != other.string_ || runs_.size() != other.runs_.size())
        return false;
    for (qsizetype i = 0; i < runs_.size(); ++i) {
        if (runs_[i].length != other.runs_[i].length
            || !sameAttributes(runs_[i].attributes, other.runs_[i].attributes))
            return false;
    }
    return true;
}

} // namespace quillon
