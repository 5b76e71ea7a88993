#pragma once

#include <QString>

#include <optional>

namespace quillon {

// The file type that a name alone decides, as QMimeDatabase decides it,
// without its lock on every call. Qt's answer depends only on which glob
// patterns of the database match the name: for a name that can match only
// "*.ext" patterns, that is a function of the text after its first dot, so
// the answer is asked once per such text (and locale) and remembered per
// thread. Names that a literal or other pattern may match ("Makefile",
// "README*", "*~") are asked every time. Thread-safe.
class FileTypeByName
{
public:
    struct Type
    {
        QString name;      // "text/plain"
        QString comment;   // in the current locale
        bool isDefault = false;
    };

    // The one type the name's patterns give, or nothing when they give none
    // or several (the content then decides).
    static std::optional<Type> forFileName(const QString &fileName);

    // What QMimeDatabase answers, asked every time.
    static std::optional<Type> forFileNameUncached(const QString &fileName);

    // While one lives, forFileName() on its thread takes the default locale
    // as it was when the outermost one was made: QLocale() locks a mutex
    // that every thread asking at once would wait on.
    class LocaleSnapshot
    {
    public:
        LocaleSnapshot();
        ~LocaleSnapshot();
        LocaleSnapshot(const LocaleSnapshot &) = delete;
        LocaleSnapshot &operator=(const LocaleSnapshot &) = delete;

    private:
        bool outermost_;
    };
};

} // namespace quillon
