#include "platform/applescript/PreparedScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

using namespace quillon::applescript;

namespace {

ScriptHeader header(const QString &text, std::uint64_t number, bool flag)
{
    ScriptHeader h;
    h.setText(QLatin1StringView("name"), text);
    h.setText(QLatin1StringView("folderPath"), QStringLiteral("/d/") + text);
    h.setNumber(QLatin1StringView("index"), number);
    h.setBoolean(QLatin1StringView("isFolder"), flag);
    h.setVariable(QLatin1StringView("answer"), QLatin1StringView("name"));
    return h;
}

QString describe(const ScriptOutcome &o)
{
    QString out = o.succeeded ? QStringLiteral("ok %1 [%2]").arg(int(o.kind)).arg(o.text)
                              : o.failure.description();
    for (const QString &line : o.log)
        out += QStringLiteral("\nlog: ") + line;
    return out;
}

const QString kTrailer = QStringLiteral("\nreturn answer");

// Bodies that succeed, fail to compile (in the lexer, in the parser, at the
// end of the text) and fail at run time, in handlers and in properties
// evaluated before the header runs.
const char16_t *const kBodies[] = {
    u"",
    u"-- a comment\nset answer to name & \"-\" & index",
    u"log name\nlog {index, isFolder}\nreturn folderPath",
    u"return index + 1",
    u"return isFolder",
    u"set answer to (characters 1 thru 2 of name) as text",
    u"on run\n  return 1\nend run",
    u"on shout(t)\n  error \"no \" & t number 42\nend shout\nshout(name)",
    u"set x to 1 / 0",
    u"set answer to undefinedThing",
    u"property p : name\nreturn p",
    u"global name\nreturn name",
    u"set s to \"unterminated",
    u"(* open comment",
    u"set § to 1",
    u"if true then\n  set x to 1",
    u"set answer to \\",
    u"set answer to name & ¬",
    u"set answer to {1, 2",
    u"repeat\nend repeat",
    u"\r\nset answer to \"crlf\"\r\nreturn answer & name",
};

// Values that need escapes, that hold line breaks or characters the lexer
// treats apart outside a text, a lone surrogate, nothing, and a long name.
QString value(int k)
{
    switch (k) {
    case 0: return QStringLiteral("plain.txt");
    case 1: return QStringLiteral("q\"u\\o\\\"te");
    case 2: return QStringLiteral("line\nbreak\r\n-- (* ¬ \u201D end");
    case 3: return QString(QChar(0xD800)) + QStringLiteral("\uFFFD\u00E9");
    case 4: return QString();
    default: return QString(3000, QLatin1Char('x')) + QStringLiteral("\\");
    }
}

TEST(PreparedScript, RunsAsTheWholeTextDoes)
{
    const ScriptHeader sample = header(QString(), 1, false);
    for (const char16_t *bodyText : kBodies) {
        const QString body = QString::fromUtf16(bodyText) + kTrailer;
        const PreparedScript prepared(sample, body);
        EXPECT_TRUE(prepared.compiledOnce()) << qPrintable(body);
        for (int k = 0; k < 6; ++k) {
            const std::uint64_t number = k == 5 ? 536870912ull : std::uint64_t(k * 7 + 1);
            const ScriptHeader h = header(value(k), number, k % 2 == 1);
            ScriptLimits limits;
            limits.maxSteps = 20000;
            const ScriptOutcome whole = compileAndRun(h.text() + body, limits);
            const ScriptOutcome once = prepared.run(h, limits);
            EXPECT_EQ(describe(once), describe(whole)) << qPrintable(body) << " with value " << k;
        }
    }
}

// Step limits that end the run inside the header, on its last line and in
// the body: the range is that of the statement in the whole text.
TEST(PreparedScript, BudgetFailuresPointIntoTheWholeText)
{
    const QString body = QStringLiteral("set a to 1\nset b to 2") + kTrailer;
    const PreparedScript prepared(header(QString(), 1, false), body);
    const ScriptHeader h = header(value(1), 12, true);
    for (std::int64_t steps : {0, 2, 4, 5, 6}) {
        ScriptLimits limits;
        limits.maxSteps = steps;
        const ScriptOutcome whole = compileAndRun(h.text() + body, limits);
        ASSERT_FALSE(whole.succeeded) << steps;
        EXPECT_EQ(describe(prepared.run(h, limits)), describe(whole)) << steps;
    }
}

// `lines` lines inside an `if` that is skipped: compiling is all the work.
QString skippedBody(int lines)
{
    QString body = QStringLiteral("if false then\n");
    for (int i = 0; i < lines; ++i)
        body += QStringLiteral("set r to r & \"-%1\" & 1\n").arg(i);
    return body + QStringLiteral("end if") + kTrailer;
}

// A body too large to compile within the memory budget stops where the whole
// text stops, and the prepared script gives each header that failure
// without compiling again.
TEST(PreparedScript, MemoryStopOfTheCompileIsTheWholeTextsStop)
{
    const QString body = skippedBody(200000);
    const PreparedScript prepared(header(QString(), 1, false), body);
    EXPECT_TRUE(prepared.compiledOnce());
    for (int k : {0, 1, 5}) {
        const ScriptHeader h = header(value(k), 3, true);
        const ScriptOutcome whole = compileAndRun(h.text() + body);
        ASSERT_FALSE(whole.succeeded) << k;
        EXPECT_EQ(whole.failure.number, -108) << qPrintable(whole.failure.message);
        EXPECT_EQ(describe(prepared.run(h)), describe(whole)) << k;
    }
}

// A compile stopped by a cancel (or the clock) says nothing of the text:
// each run then compiles its own.
TEST(PreparedScript, CancelledCompileLeavesEachRunItsOwn)
{
    const QString body = skippedBody(20000);
    const std::atomic<bool> cancel{true};
    ScriptLimits limits;
    limits.cancel = &cancel;
    const PreparedScript prepared(header(QString(), 1, false), body, limits);
    EXPECT_FALSE(prepared.compiledOnce());
    const ScriptHeader h = header(value(1), 3, true);
    const ScriptOutcome o = prepared.run(h);
    ASSERT_TRUE(o.succeeded) << qPrintable(describe(o));
    EXPECT_EQ(describe(o), describe(compileAndRun(h.text() + body)));
    EXPECT_EQ(prepared.run(h, limits).failure.number, -128);
}

// A header of another shape than the sample's still gives the whole text's outcome.
TEST(PreparedScript, AnotherShapeRunsAsItsWholeText)
{
    const QString body = QStringLiteral("return name & \"!\"");
    const PreparedScript prepared(header(QString(), 1, false), body);
    ScriptHeader other;
    other.setText(QLatin1StringView("name"), QStringLiteral("b\"c"));
    const ScriptOutcome o = prepared.run(other);
    ASSERT_TRUE(o.succeeded) << qPrintable(describe(o));
    EXPECT_EQ(o.text, QStringLiteral("b\"c!"));
}

} // namespace
