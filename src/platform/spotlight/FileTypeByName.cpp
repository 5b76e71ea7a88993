#include "platform/spotlight/FileTypeByName.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>

#include <fnmatch.h>

#include <algorithm>
#include <vector>

namespace quillon {

namespace {

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?' || c == u'[';
}

// The database's patterns other than "*.ext": literal names (lower case)
// and patterns with wildcards (for fnmatch). A pattern with a backslash may
// match any name.
struct OtherPatterns
{
    QSet<QString> literals;
    std::vector<QByteArray> wildcards;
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
                else if (std::any_of(pattern.begin(), pattern.end(), isWildcard))
                    wildcards.push_back(pattern.toUtf8());
                else
                    literals.insert(pattern.toLower());
            }
        }
    }

    // Whether a pattern other than "*.ext" may match the name, in either
    // letter case (a pattern may be case-sensitive or not).
    bool mayMatch(const QString &fileName) const
    {
        if (anyEscaped || literals.contains(fileName.toLower()))
            return true;
        if (wildcards.empty())
            return false;
        const QByteArray name = fileName.toUtf8();
        for (const QByteArray &pattern : wildcards) {
            if (::fnmatch(pattern.constData(), name.constData(), FNM_CASEFOLD) == 0)
                return true;
        }
        return false;
    }
};

constexpr qsizetype kMaxRemembered = 4096;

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
    QString key = dot < 0 ? QStringLiteral("/") : fileName.mid(dot + 1);
    key += u'/' + QLocale().name();
    thread_local QHash<QString, std::optional<Type>> known;
    auto it = known.constFind(key);
    if (it == known.constEnd()) {
        // Names like "notes.2019-05-01.txt" make texts of their own.
        if (known.size() >= kMaxRemembered)
            known.clear();
        it = known.insert(key, forFileNameUncached(fileName));
    }
    return it.value();
}

} // namespace quillon
