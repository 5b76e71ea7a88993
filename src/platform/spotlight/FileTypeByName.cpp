#include "platform/spotlight/FileTypeByName.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>

#include <fnmatch.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillon {

namespace {

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?' || c == u'[';
}

bool isAsciiText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// fnmatch() with FNM_CASEFOLD for an ASCII pattern and name, both given in
// lower case: '*', '?' and bracket expressions with ranges and '!' or '^'.
// Nothing when the pattern holds what this does not take (a character class,
// an unclosed bracket); fnmatch() answers then.
std::optional<bool> asciiGlobMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const QChar pc = pattern[p];
            if (pc == u'*') {
                starP = p++;
                starN = n;
                continue;
            }
            if (pc == u'?') {
                ++p;
                ++n;
                continue;
            }
            if (pc == u'[') {
                qsizetype q = p + 1;
                const bool negated = q < pattern.size() && (pattern[q] == u'!' || pattern[q] == u'^');
                if (negated)
                    ++q;
                bool matched = false;
                bool first = true;
                while (q < pattern.size() && (first || pattern[q] != u']')) {
                    if (pattern[q] == u'[' && q + 1 < pattern.size()
                        && (pattern[q + 1] == u':' || pattern[q + 1] == u'=' || pattern[q + 1] == u'.'))
                        return std::nullopt;
                    QChar low = pattern[q], high = low;
                    if (q + 2 < pattern.size() && pattern[q + 1] == u'-' && pattern[q + 2] != u']') {
                        high = pattern[q + 2];
                        q += 2;
                    }
                    matched = matched || (name[n] >= low && name[n] <= high);
                    ++q;
                    first = false;
                }
                if (q >= pattern.size())
                    return std::nullopt;
                if (matched != negated) {
                    p = q + 1;
                    ++n;
                    continue;
                }
            } else if (pc == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// The database's patterns other than "*.ext": literal names (lower case)
// and patterns with wildcards (for fnmatch). A pattern with a backslash may
// match any name.
struct OtherPatterns
{
    QSet<QString> literals;
    std::vector<QByteArray> wildcards;
    // The same patterns in lower case, where they are ASCII; else empty.
    std::vector<QString> lowerWildcards;
    bool anyEscaped = false;

    OtherPatterns()
    {
        const QMimeDatabase db;
        for (const QMimeType &type : db.allMimeTypes()) {
            for (const QString &pattern : type.globPatterns()) {
                const bool simpleSuffix = pattern.startsWith(QLatin1String("*."))
                    && std::none_of(pattern.begin() + 2, pattern.end(), isWildcard);
                if (simpleSuffix)
                    continue;
                if (pattern.contains(u'\\'))
                    anyEscaped = true;
                else if (std::any_of(pattern.begin(), pattern.end(), isWildcard)) {
                    wildcards.push_back(pattern.toUtf8());
                    lowerWildcards.push_back(isAsciiText(pattern) ? pattern.toLower() : QString());
                }
                else
                    literals.insert(pattern.toLower());
            }
        }
    }

    // Whether a pattern other than "*.ext" may match the name, in either
    // letter case (a pattern may be case-sensitive or not).
    bool mayMatch(const QString &fileName) const
    {
        const QString lower = fileName.toLower();
        if (anyEscaped || literals.contains(lower))
            return true;
        if (wildcards.empty())
            return false;
        // ASCII names in lower case are matched here; others by fnmatch().
        const bool ascii = isAsciiText(fileName);
        QByteArray name;
        for (size_t i = 0; i < wildcards.size(); ++i) {
            if (ascii && !lowerWildcards[i].isEmpty()) {
                if (const std::optional<bool> matched = asciiGlobMatch(lowerWildcards[i], lower)) {
                    if (*matched)
                        return true;
                    continue;
                }
            }
            if (name.isEmpty())
                name = fileName.toUtf8();
            if (::fnmatch(wildcards[i].constData(), name.constData(), FNM_CASEFOLD) == 0)
                return true;
        }
        return false;
    }
};

constexpr qsizetype kMaxRemembered = 4096;

// The locale of this thread's outermost LocaleSnapshot, if any.
thread_local const QLocale *snapshotLocale = nullptr;

const OtherPatterns &otherPatterns()
{
    static const OtherPatterns patterns;
    return patterns;
}

} // namespace

std::optional<FileTypeByName::Type> FileTypeByName::forFileNameUncached(const QString &fileName)
{
    static const QMimeDatabase db;
    const QList<QMimeType> byName = db.mimeTypesForFileName(fileName);
    if (byName.size() != 1)
        return std::nullopt;
    const QMimeType &type = byName.first();
    return Type{type.name(), type.comment(), type.isDefault()};
}

std::optional<FileTypeByName::Type> FileTypeByName::forFileName(const QString &fileName)
{
    if (otherPatterns().mayMatch(fileName))
        return forFileNameUncached(fileName);
    // Every "*.ext" pattern that matches the name matches the text after its
    // first dot; a name without a dot matches none.
    const qsizetype dot = fileName.indexOf(u'.');
    const QString key = dot < 0 ? QStringLiteral("/") : fileName.mid(dot + 1);
    // The descriptions are in the default locale's language.
    thread_local QHash<QString, std::optional<Type>> known;
    thread_local QLocale knownLocale;
    if (!snapshotLocale || *snapshotLocale != knownLocale) {
        if (const QLocale locale = snapshotLocale ? *snapshotLocale : QLocale(); locale != knownLocale) {
            known.clear();
            knownLocale = locale;
        }
    }
    auto it = known.constFind(key);
    if (it == known.constEnd()) {
        // Names like "notes.2019-05-01.txt" make texts of their own.
        if (known.size() >= kMaxRemembered)
            known.clear();
        std::optional<Type> type = forFileNameUncached(fileName);
        // Texts of the thread's own: the database's are shared by every
        // thread, and each item counts its references.
        if (type) {
            type->name = QString(type->name.constData(), type->name.size());
            type->comment = QString(type->comment.constData(), type->comment.size());
        }
        it = known.insert(key, type);
    }
    return it.value();
}

FileTypeByName::LocaleSnapshot::LocaleSnapshot() : outermost_(!snapshotLocale)
{
    if (!outermost_)
        return;
    thread_local QLocale storage;
    storage = QLocale();
    snapshotLocale = &storage;
}

FileTypeByName::LocaleSnapshot::~LocaleSnapshot()
{
    if (outermost_)
        snapshotLocale = nullptr;
}

} // namespace quillon
