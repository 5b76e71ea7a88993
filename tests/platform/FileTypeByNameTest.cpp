/*
 * Checks that the cached file-type lookup by name gives the same type name, comment and default
 * flag as the uncached lookup, for names chosen to probe how answers may be shared between names.
 */
#include "platform/spotlight/FileTypeByName.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Flattens a lookup result into one string, so a single EXPECT_EQ compares and prints both
// lookups; an empty result prints as none.
std::string describe(const std::optional<FileTypeByName::Type> &t)
{
    return t ? (t->name + u' ' + t->comment + (t->isDefault ? QStringLiteral(" default") : QString())).toStdString() : "none";
}

} // namespace

TEST(FileTypeByName, AnswersWhatTheDatabaseAnswersForEveryName)
{
    // Names that share the text after their first dot share an answer;
    // literal and wildcard patterns, letter case and several dots do not.
    const char16_t *const names[] = {
        u"photo.jpg", u"other.jpg", u"photo.JPG", u"x.C", u"y.C", u"x.c", u"a.tar.gz", u"b.tar.gz", u"b.gz",
        u"Makefile", u"makefile", u"makefile.am", u"Makefile.in", u"README", u"README.md", u"readme.txt",
        u"notes.txt", u"core", u"core.txt", u"libfoo.so.1", u"libbar.so.1", u"file~", u"file.txt~", u"123.vdr",
        u"124.vdr", u"12.vdr", u"page.1", u"page.9", u"x.anim1", u".bashrc", u".profile", u"noext", u"other",
        u"x.", u"y.", u"ARCHIVE.TAR.GZ", u"name.with.many.dots.txt", u"\u00fcn\u00ef.txt", u"song.mp3",
        u"clip.MP4", u"CMakeLists.txt", u"pom.xml", u"my pom.xml", u"winmail.dat", u"data.dat", u"rcs.c,v",
        u"x.ANIMJ", u"x.animk", u"x.anim0", u"SConscript.py", u"1a3.vdr", u"100%", u"libX.SO.12", u"lib.so.x",
        u"[weird].txt", u"page.0", u"README~", u"Readme.\u00e9", u"\u00c9.1",
    };
    // The second round repeats every name, so it is answered from whatever the first round left in
    // the cache.
    for (int round = 0; round < 2; ++round) {
        for (const char16_t *n : names) {
            const QString name = QString::fromUtf16(n);
            EXPECT_EQ(describe(FileTypeByName::forFileName(name)), describe(FileTypeByName::forFileNameUncached(name)))
                << name.toStdString();
        }
    }
}
