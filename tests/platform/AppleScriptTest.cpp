/*
 * Checks the script interpreter behind compileAndRun, which compiles and runs a source text under
 * ScriptLimits. It returns a ScriptOutcome with a success flag, the result's kind and text, the
 * failure's number, message and range, the log lines and the memory charged. Parameterised suites
 * compare results through outcomeOf, which quotes text results and writes failures as "error N";
 * the renaming suite puts file-name variables in front of each script. Other tests drive the step,
 * CPU-time, shared-time, memory and cancel limits to a failure and check that the failure comes at
 * the expected point. Where storage matters, the peak resident size shows that storage is refused
 * before it is built.
 */
#include "platform/applescript/AppleScript.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

using namespace quillon::applescript;

// Lets GoogleTest print QString values as readable text in failure messages.
void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace {

// Builds a script text literal: a backslash goes before each double quote and backslash, so a"b\c
// becomes "a\"b\\c". It is used both to show text results and to embed test texts in sources.
QString quoted(const QString &t)
{
    QString out = QStringLiteral("\"");
    for (QChar c : t) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Text results quoted, other results as printed, failures as "error N".
QString outcomeOf(const QString &source)
{
    // A failure is reduced to its number, so the message never affects a comparison.
    const ScriptOutcome o = compileAndRun(source);
    if (!o.succeeded)
        return QStringLiteral("error %1").arg(o.failure.number);
    // Only text results are quoted, so a text result "1" shows as "1" in quotes, while an integer
    // 1 shows as 1.
    return o.kind == ResultKind::Text ? quoted(o.text) : o.text;
}

struct ScriptCase
{
    // A readable label, used by PrintTo as the parameter's printed form.
    const char *name;
    const char16_t *source;
    // The expected value as outcomeOf writes it.
    const char16_t *expected;
};

void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptGrammarTest : public ::testing::TestWithParam<ScriptCase>
{
};

TEST_P(AppleScriptGrammarTest, Evaluates)
{
    const ScriptCase &c = GetParam();
    const QString source = QString::fromUtf16(c.source);
    // Runs the source a second time only to have its failure message to print on a mismatch.
    const ScriptOutcome o = compileAndRun(source);
    EXPECT_EQ(outcomeOf(source), QString::fromUtf16(c.expected))
        << c.name << "\n" << qPrintable(source) << "\n" << qPrintable(o.failure.message);
}

// In the first case the script's \t and \n escapes become a real tab and line break. Quoting the
// result escapes only the quote and the backslash, so the expected text holds the real tab and
// line break. The numbers case shows how reals are written: 10000.0 as 1.0E+4, 0.0001 as 1.0E-4, 1
// / 3 as 0.333333333333, and 536870911 + 1 coming back in E notation.
INSTANTIATE_TEST_SUITE_P(Lexical, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"escapes", u"return \"a\\\"b\\\\c\\td\\ne\"", u"\"a\\\"b\\\\c\td\ne\""},
    ScriptCase{"raw line break and tab kept", u"return length of \"a\nb\tc\"", u"5"},
    ScriptCase{"comments", u"-- one\n# two\n(* three (* nested *) still *)\nreturn 1 -- after", u"1"},
    ScriptCase{"bar identifiers", u"set |my var| to 2\nset |if| to 3\nreturn |my var| + |IF|", u"5"},
    ScriptCase{"case-insensitive words", u"SET Total TO 5\nRETURN total", u"5"},
    ScriptCase{"continuation", u"set x to 1 + ¬\n    2\nreturn x", u"3"},
    ScriptCase{"curly quotes", u"return “x”", u"\"x\""},
    ScriptCase{"numbers", u"return {1.5E3, 2.0, 10000.0, 1 / 3, 0.0001, 0.001, 536870911 + 1, -2.5E-7}",
               u"{1500.0, 2.0, 1.0E+4, 0.333333333333, 1.0E-4, 0.001, 5.36870912E+8, -2.5E-7}"},
    ScriptCase{"unknown escape", u"return \"a\\q\"", u"error -2740"},
    ScriptCase{"unterminated text", u"return \"abc", u"error -2741"},
    ScriptCase{"unterminated comment", u"(* open\nreturn 1", u"error -2741"}));

// "set" makes both variables name one list, so a change through b shows in a, while "copy" copies
// nested lists all the way down. A bare last expression is the script's result, and `result` holds
// the value of the last statement.
INSTANTIATE_TEST_SUITE_P(Values, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"literals", u"return {1, \"a\", true, false, missing value, 2.5, {}}", u"{1, \"a\", true, false, missing value, 2.5, {}}"},
    ScriptCase{"predefined texts", u"return id of (space & tab & return & linefeed & quote)", u"{32, 9, 13, 10, 34}"},
    ScriptCase{"pi", u"return round (pi * 100)", u"314"},
    ScriptCase{"result", u"3 + 4\nreturn result", u"7"},
    ScriptCase{"script result without return", u"set x to 2\nx * 3", u"6"},
    ScriptCase{"delimiters start empty", u"return AppleScript's text item delimiters", u"{\"\"}"},
    ScriptCase{"set shares lists", u"set a to {1}\nset b to a\nset end of b to 2\nreturn a", u"{1, 2}"},
    ScriptCase{"copy copies lists", u"set a to {1, {2}}\ncopy a to b\nset end of item 2 of b to 3\nreturn a", u"{1, {2}}"},
    ScriptCase{"class constants", u"return {class of \"a\", class of 1, class of 1.5, class of {}, class of true, class of text}",
               u"{text, integer, real, list, boolean, class}"},
    ScriptCase{"class comparison", u"return class of \"a\" is string", u"true"}));

// Nested lists that share nothing, compared, searched and filled.
INSTANTIATE_TEST_SUITE_P(Lists, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"nested equality", u"return {{1, {2, {3, \"a\"}}} = {1, {2, {3, \"A\"}}}, {1, {2}} = {1.0, {2.0}}, {1, {2}} = {1, {2, 3}}, {} = {}}",
               u"{true, true, false, true}"},
    ScriptCase{"nested equality considering case", u"considering case\n  return {1, {\"a\"}} = {1, {\"A\"}}\nend considering", u"false"},
    ScriptCase{"nested inequality", u"return {{1, {2}} ≠ {1, {3}}, {1, {2}} ≠ {1, {2}}, {1} ≠ 1}", u"{true, false, true}"},
    ScriptCase{"a list and a copy 50 deep", u"set x to {1}\nrepeat 50 times\n  set x to {x, 2}\nend repeat\ncopy x to y\n"
                                            u"set item 1 of item 1 of y to 3\nreturn {x = x, y = x, item 2 of y = item 2 of x}",
               u"{true, false, true}"},
    ScriptCase{"contains", u"set L to {1, {2, 3}, 4}\nreturn {L contains {{2, 3}}, L contains {2, 3}, {1, 2, 3} contains {2, 3}, "
                           u"L contains 4, L contains {}, {} contains {1}, L does not contain {{2, 3}, 4}}",
               u"{true, false, true, true, true, false, false}"},
    ScriptCase{"is in", u"return {{2, 3} is in {1, 2, 3}, {{2}} is in {{1}, {2}}, 4 is not in {1, 2}, {1, {2}} is in {0, 1, {2}}}",
               u"{true, true, true, true}"},
    ScriptCase{"starts and ends with", u"return {{{1}, 2, 3} starts with {{1}, 2}, {1, 2, {3}} ends with {{3}}, {1, 2} ends with {1, 2, 3}, "
                                       u"{1, 2} starts with 1, {{1, 2}} starts with {1, 2}, {} ends with {}}",
               u"{true, true, false, true, false, true}"},
    ScriptCase{"putting lists into lists", u"set L to {1}\nset M to {L}\nset end of M to {L}\nset beginning of M to L\n"
                                           u"set item 2 of M to {{L}}\nreturn M",
               u"{{1}, {{{1}}}, {{1}}}"},
    ScriptCase{"a list into a list beside it", u"set L to {1}\nset M to {L, L}\nset end of L to 2\nset item 1 of M to {M}", u"error -10006"},
    ScriptCase{"lists of one item coerced", u"return {{{\"3\"}} as integer, {\"2.5\"} + 1, {{true}} as boolean, {{{4}}} as real}",
               u"{3, 3.5, true, 4.0}"},
    ScriptCase{"a list of one text that is no number", u"return {{\"x\"}} as number", u"error -1700"},
    ScriptCase{"a list of two as an integer", u"return {1, 2} as integer", u"error -1700"},
    ScriptCase{"set a pattern from a longer list", u"set L to {1, 2, 3}\nset {x, item 1 of L} to L\nreturn {x, L}", u"{1, {2, 2, 3}}"},
    ScriptCase{"set a pattern from a shorter list", u"set {x, y} to {1}", u"error -1728"}));

// Top-level variables are hidden from handlers unless declared global, and a handler's locals are
// gone after it returns. A property keeps its value between handler calls, so the second f() gives
// 12. A `repeat with i from 3 to 1` with no `by` runs zero times. Errors raised in a `try` are
// caught with their message and number, and the first error after `try` ends the run.
INSTANTIATE_TEST_SUITE_P(Statements, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"set patterns swap", u"set {a, b} to {1, 2}\nset {a, b} to {b, a}\nreturn {a, b}", u"{2, 1}"},
    ScriptCase{"set item of list", u"set L to {1, 2, 3}\nset item 2 of L to 9\nset item -1 of L to 8\nreturn L", u"{1, 9, 8}"},
    ScriptCase{"set end and beginning", u"set L to {2}\nset end of L to 3\nset beginning of L to 1\ncopy 4 to end of L\nreturn L", u"{1, 2, 3, 4}"},
    ScriptCase{"set item out of range", u"set L to {1}\nset item 3 of L to 0", u"error -1728"},
    ScriptCase{"set character of text", u"set s to \"abc\"\nset character 1 of s to \"x\"", u"error -10006"},
    ScriptCase{"global seen by handler", u"global g\nset g to 1\non bump()\n  set g to g + 1\nend bump\nbump()\nbump()\nreturn g", u"3"},
    ScriptCase{"handler global declaration", u"set g to 5\non f()\n  global g\n  return g * 2\nend f\nreturn f()", u"10"},
    ScriptCase{"top-level variable hidden from handlers", u"set x to 1\non f()\n  return x\nend f\nreturn f()", u"error -2753"},
    ScriptCase{"handler locals are fresh", u"on f()\n  set y to 1\n  return y\nend f\nf()\nreturn y", u"error -2753"},
    ScriptCase{"property", u"property p : 10\non f()\n  set p to p + 1\n  return p\nend f\nf()\nreturn f()", u"12"},
    ScriptCase{"local at top level", u"local x\nset x to 4\nreturn x", u"4"},
    ScriptCase{"if one line", u"if 1 < 2 then return \"yes\"\nreturn \"no\"", u"\"yes\""},
    ScriptCase{"if else if else", u"set r to {}\nrepeat with n in {1, 2, 3}\n  if n = 1 then\n    set end of r to \"one\"\n  else if n = 2 then\n    set end of r to \"two\"\n  else\n    set end of r to \"many\"\n  end if\nend repeat\nreturn r", u"{\"one\", \"two\", \"many\"}"},
    ScriptCase{"if without then", u"if true\n  return 1\nend", u"1"},
    ScriptCase{"repeat forever exit", u"set n to 0\nrepeat\n  set n to n + 1\n  if n = 5 then exit repeat\nend repeat\nreturn n", u"5"},
    ScriptCase{"repeat times", u"set s to \"\"\nrepeat 3 times\n  set s to s & \"a\"\nend repeat\nreturn s", u"\"aaa\""},
    ScriptCase{"repeat while and until", u"set n to 0\nrepeat while n < 3\n  set n to n + 1\nend repeat\nrepeat until n ≥ 10\n  set n to n * 2\nend repeat\nreturn n", u"12"},
    ScriptCase{"repeat from to by", u"set r to {}\nrepeat with i from 1 to 10 by 4\n  set end of r to i\nend repeat\nrepeat with i from 3 to 1 by -1\n  set end of r to i\nend repeat\nreturn r", u"{1, 5, 9, 3, 2, 1}"},
    ScriptCase{"repeat from does not run backwards", u"set n to 0\nrepeat with i from 3 to 1\n  set n to n + 1\nend repeat\nreturn n", u"0"},
    ScriptCase{"repeat in list and text", u"set r to {}\nrepeat with x in {1, 2}\n  set end of r to x * 10\nend repeat\nrepeat with c in \"ab\"\n  set end of r to c\nend repeat\nreturn r", u"{10, 20, \"a\", \"b\"}"},
    ScriptCase{"return from loop in handler", u"on find(L, v)\n  repeat with i from 1 to count L\n    if item i of L = v then return i\n  end repeat\n  return 0\nend find\nreturn {find({5, 6, 7}, 6), find({}, 1)}", u"{2, 0}"},
    ScriptCase{"recursion", u"on fact(n)\n  if n ≤ 1 then return 1\n  return n * fact(n - 1)\nend fact\nreturn fact(10)", u"3628800"},
    ScriptCase{"handler with to and my", u"to twice(x)\n  return x * 2\nend twice\nreturn my twice(4) + (twice(1) of me)", u"10"},
    ScriptCase{"wrong argument count", u"on f(a)\n  return a\nend f\nreturn f(1, 2)", u"error -1721"},
    ScriptCase{"unknown handler", u"return nothere(1)", u"error -1708"},
    ScriptCase{"try on error with number", u"try\n  error \"boom\" number 42\non error m number n\n  return m & \"/\" & n\nend try", u"\"boom/42\""},
    ScriptCase{"try catches run-time errors", u"try\n  set x to item 5 of {1}\non error errText number errNum\n  return errNum\nend try", u"-1728"},
    ScriptCase{"try without handler", u"try\n  error \"x\"\nend try\nreturn 1", u"1"},
    ScriptCase{"uncaught error", u"error \"bad\" number 42", u"error 42"},
    ScriptCase{"error rethrown", u"try\n  1 / 0\non error m number n\n  error \"again\" number n\nend try", u"error -2701"},
    ScriptCase{"considering case", u"considering case\n  return {\"A\" = \"a\", \"abc\" contains \"B\"}\nend considering", u"{false, false}"},
    ScriptCase{"case ignored by default", u"return {\"A\" = \"a\", \"abc\" contains \"B\", \"ABC\" starts with \"ab\"}", u"{true, true, true}"},
    ScriptCase{"ignoring white space and punctuation", u"ignoring white space and punctuation\n  return \"a b.c\" = \"abc\"\nend ignoring", u"true"},
    ScriptCase{"ignoring hyphens", u"ignoring hyphens\n  return \"re-do\" = \"redo\"\nend ignoring", u"true"},
    ScriptCase{"ignoring diacriticals", u"ignoring diacriticals\n  return {\"café\" = \"cafe\", \"Ü\" = \"u\"}\nend ignoring", u"{true, true}"},
    ScriptCase{"numeric strings", u"set plain to \"file10\" > \"file9\"\nconsidering numeric strings\n  return {plain, \"file10\" > \"file9\"}\nend considering", u"{false, true}"},
    ScriptCase{"considering but ignoring", u"considering case but ignoring white space\n  return {\"A B\" = \"AB\", \"A\" = \"a\"}\nend considering", u"{true, false}"},
    ScriptCase{"considering restored", u"considering case\n  set x to 1\nend considering\nreturn \"A\" = \"a\"", u"true"},
    ScriptCase{"log", u"log \"x\"\nreturn 1", u"1"},
    ScriptCase{"tell me", u"on f()\n  return 3\nend f\ntell me to f()", u"3"},
    ScriptCase{"with timeout", u"with timeout of 5 seconds\n  set x to 1\nend timeout\nreturn x", u"1"}));

// div truncates toward zero and mod takes the sign of its left side (-7 div 2 is -3, -7 mod 2 is
// -1); ^ always gives a real, and -2 ^ 2 is 4.0, so the minus binds before ^. With &, a text on
// the left joins to a text, while a number on the left makes a list. Coercing a real to an integer
// rounds half to even (2.5 to 2, 3.5 to 4). A mixed comparison coerces the right side to the
// left's type, so "10" < 9 compares texts and 9 < "10" numbers.
INSTANTIATE_TEST_SUITE_P(Expressions, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"arithmetic", u"return {7 / 2, 7 div 2, 7 mod 2, -7 mod 2, 2 ^ 3, -7 div 2, 7.5 mod 2}", u"{3.5, 3, 1, -1, 8.0, -3, 1.5}"},
    ScriptCase{"precedence", u"return {2 + 3 * 4, (2 + 3) * 4, 2 * 3 ^ 2, -2 ^ 2, 10 - 2 - 3}", u"{14, 20, 18.0, 4.0, 5}"},
    ScriptCase{"text in arithmetic", u"return \"3\" + 4", u"7"},
    ScriptCase{"divide by zero", u"return 1 / 0", u"error -2701"},
    ScriptCase{"concatenation rules", u"return {\"a\" & 1, 1 & \"a\", {1} & {2, 3}, \"a\" & {1, 2}, 1 & 2}", u"{\"a1\", {1, \"a\"}, {1, 2, 3}, \"a12\", {1, 2}}"},
    ScriptCase{"concatenation below arithmetic", u"return \"n\" & 1 + 2", u"\"n3\""},
    ScriptCase{"coercions", u"return {\"12\" as integer, 3.5 as integer, 2.5 as integer, 1.0 as text, \"1.5\" as real, \"3\" as number, 5 as list, \"TRUE\" as boolean, 7 as string, 12 as Unicode text, 2.0 as integer, true as integer}",
               u"{12, 4, 2, \"1.0\", 1.5, 3, {5}, true, \"7\", \"12\", 2, 1}"},
    ScriptCase{"failed coercion", u"return \"abc\" as integer", u"error -1700"},
    ScriptCase{"list as text uses delimiters", u"set AppleScript's text item delimiters to \"-\"\nreturn {1, \"b\", 2.5} as text", u"\"1-b-2.5\""},
    ScriptCase{"english comparisons", u"return {2 is less than 3, 3 is greater than or equal to 3, \"a\" comes before \"b\", 1 is not equal to 2, 2 ≤ 2, 3 is not less than 4, \"b\" comes after \"a\", 2 isn't 3, 5 does not equal 5, 4 >= 5, 1 ≠ 1, 3 is less than or equal to 2, 2 equals 2.0, 6 is greater than 5, 2 doesn't equal 3}",
               u"{true, true, true, true, true, false, true, true, false, false, false, false, true, true, true}"},
    ScriptCase{"containment", u"return {\"hello\" contains \"ELL\", \"x\" is in \"xyz\", {1, 2, 3} contains {2, 3}, 2 is in {1, 2}, \"hello\" starts with \"he\", \"hello\" begins with \"x\", \"hello\" ends with \"lo\", \"abc\" does not contain \"d\", {1, 2} does not contain 1, 3 is not in {1}, {1, 2, 3} starts with 1, {1, 2} ends with {2}}",
               u"{true, true, true, true, true, false, true, true, false, true, true, true}"},
    ScriptCase{"mixed comparison coerces the right side", u"return {\"10\" < 9, 9 < \"10\"}", u"{true, true}"},
    ScriptCase{"number equals text is false", u"return 1 = \"1\"", u"false"},
    ScriptCase{"short circuit", u"return {false and (1 / 0 = 1), true or (1 / 0 = 1), not (1 = 2)}", u"{false, true, true}"},
    ScriptCase{"boolean needs boolean", u"return 3 and true", u"error -1700"},
    ScriptCase{"possessive", u"set s to \"abc\"\nset L to {4, 5}\nreturn {s's length, L's item 2, AppleScript's text item delimiters}", u"{3, 5, {\"\"}}"}));

// A character is a grapheme cluster, so an e with a combining accent or a family joined by ZWJ
// counts as one: the first case's text has seven characters. A text range whose ends are reversed
// gives the same text as the range in order. `round` rounds half to even by default; the other
// rounding modes each give their own answer, as the expected list shows. A quoted form wraps the
// text in single quotes and writes each inner single quote as quote, backslash, quote, quote.
INSTANTIATE_TEST_SUITE_P(Elements, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"characters are grapheme clusters", u"set s to \"he\u0301llo \U0001F468\u200D\U0001F469\u200D\U0001F467\"\nreturn {length of s, character 2 of s = \"e\u0301\", count characters of s}", u"{7, true, 7}"},
    ScriptCase{"character ranges", u"return {characters 2 thru 3 of \"abcd\", text 2 thru -2 of \"abcd\", text 3 thru 1 of \"abcd\", character -1 of \"abc\"}", u"{{\"b\", \"c\"}, \"bc\", \"abc\", \"c\"}"},
    ScriptCase{"words", u"return {word 2 of \"Hello, big world\", words of \"it's a dog's life\", count words of \"\"}", u"{\"big\", {\"it's\", \"a\", \"dog's\", \"life\"}, 0}"},
    ScriptCase{"paragraphs", u"set t to \"a\" & return & \"b\" & linefeed & \"c\" & return & linefeed & \"d\"\nreturn {paragraph 2 of t, count paragraphs of t, paragraphs of t}", u"{\"b\", 4, {\"a\", \"b\", \"c\", \"d\"}}"},
    ScriptCase{"text items", u"set AppleScript's text item delimiters to \"-\"\nreturn {text items of \"a-b--c\", text item 2 of \"x-y\", text items 2 thru -1 of \"p-q-r\"}", u"{{\"a\", \"b\", \"\", \"c\"}, \"y\", {\"q\", \"r\"}}"},
    ScriptCase{"text items ignore case by default", u"set text item delimiters to \"x\"\nset a to text items of \"aXbxc\"\nconsidering case\n  set b to text items of \"aXbxc\"\nend considering\nreturn {a, b}", u"{{\"a\", \"b\", \"c\"}, {\"aXb\", \"c\"}}"},
    ScriptCase{"several delimiters", u"set AppleScript's text item delimiters to {\"-\", \"_\"}\nreturn text items of \"a-b_c\"", u"{\"a\", \"b\", \"c\"}"},
    ScriptCase{"empty delimiter splits characters", u"return text items of \"ab\"", u"{\"a\", \"b\"}"},
    ScriptCase{"items", u"set L to {1, 2, 3, 4}\nreturn {items 2 thru 3 of L, item -1 of L, every item of L, items of {}}", u"{{2, 3}, 4, {1, 2, 3, 4}, {}}"},
    ScriptCase{"ordinals", u"set L to {\"a\", \"b\", \"c\", \"d\", \"e\"}\nreturn {first item of L, second item of L, third item of L, last item of L, 4th item of L, middle item of L, tenth item of (L & L)}", u"{\"a\", \"b\", \"c\", \"e\", \"d\", \"c\", \"e\"}"},
    ScriptCase{"every character", u"return every character of \"ab\"", u"{\"a\", \"b\"}"},
    ScriptCase{"element chains", u"return character 1 of word 2 of \"big red fox\"", u"\"r\""},
    ScriptCase{"item out of range", u"return item 5 of {1}", u"error -1728"},
    ScriptCase{"index zero", u"return character 0 of \"abc\"", u"error -1728"},
    ScriptCase{"reverse rest length count", u"return {reverse of {1, 2, 3}, rest of {1, 2, 3}, length of \"abc\", length of {1}, count {1, 2}, count of \"abc\", number of items in {1, 2}, count characters of \"hé\"}", u"{{3, 2, 1}, {2, 3}, 3, 1, 2, 3, 2, 2}"},
    ScriptCase{"reverse of text", u"set AppleScript's text item delimiters to \"\"\nreturn (reverse of characters of \"abc\") as text", u"\"cba\""},
    ScriptCase{"end of and beginning of", u"return {end of {1, 2}, beginning of {1, 2}}", u"{2, 1}"},
    ScriptCase{"offset", u"return {offset of \"c\" in \"abcabc\", offset of \"z\" in \"abc\", offset of \"B\" in \"abc\", offset of \"l\" in \"he\u0301llo\"}", u"{3, 0, 2, 3}"},
    ScriptCase{"character codes", u"return {ASCII character 65, ASCII number \"a\", character id 233, id of \"A\", id of \"ab\", ASCII character 128, ASCII number \"€\", character id {72, 105}}",
               u"{\"A\", 97, \"é\", 65, {97, 98}, \"Ä\", 219, \"Hi\"}"},
    ScriptCase{"round", u"return {round 2.5, round 3.5, round 2.5 rounding up, round -2.5 rounding as taught in school, round 2.7 rounding down, round -2.7 rounding toward zero, round 2.4 rounding to nearest, round 7}", u"{2, 4, 3, -3, 2, -2, 2, 7}"},
    ScriptCase{"quoted form", u"return quoted form of \"it's\"", u"\"'it'\\\\''s'\""},
    ScriptCase{"contents of", u"return contents of {1}", u"{1}"}));

// Commands that would reach outside the interpreter compile but fail with -10004 only when they
// are reached; that failure can be caught like any other. Words such as file, path and date can
// still be used as variable names.
INSTANTIATE_TEST_SUITE_P(Outside, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"do shell script", u"do shell script \"ls\"", u"error -10004"},
    ScriptCase{"tell application one line", u"tell application \"Finder\" to set x to name of file 1", u"error -10004"},
    ScriptCase{"tell application block in foreign terms", u"tell application \"Finder\"\n  set n to name of every file of desktop whose name ends with \".txt\"\n  tell window 1\n    close\n  end tell\nend tell", u"error -10004"},
    ScriptCase{"current date", u"set d to current date", u"error -10004"},
    ScriptCase{"display dialog", u"display dialog \"x\" buttons {\"OK\"} default button 1", u"error -10004"},
    ScriptCase{"clipboard", u"set the clipboard to \"x\"", u"error -10004"},
    ScriptCase{"path to", u"return POSIX path of (path to desktop)", u"error -10004"},
    ScriptCase{"file access", u"set f to open for access file \"x\" with write permission", u"error -10004"},
    ScriptCase{"run script", u"run script \"1\"", u"error -10004"},
    ScriptCase{"never run when not reached", u"if false then do shell script \"rm -rf ~\"\nreturn 1", u"1"},
    ScriptCase{"caught like any error", u"try\n  do shell script \"ls\"\non error m number n\n  return n\nend try", u"-10004"},
    ScriptCase{"words that name variables", u"set file to \"a\"\nset path to \"b\"\nset date to \"c\"\nreturn file & path & date", u"\"abc\""}));

// The whole script is compiled before any of it runs, so a syntax error on a later line wins over
// an `error` statement before it (-2741, not 1).
INSTANTIATE_TEST_SUITE_P(Syntax, AppleScriptGrammarTest, ::testing::Values(
    ScriptCase{"missing value after to", u"set x to", u"error -2741"},
    ScriptCase{"missing end if", u"if true then\n  return 1", u"error -2741"},
    ScriptCase{"mismatched end", u"repeat 2 times\nend if", u"error -2741"},
    ScriptCase{"exit outside loop", u"exit repeat", u"error -2740"},
    ScriptCase{"handler inside block", u"if true then\n  on f()\n  end f\nend if", u"error -2740"},
    ScriptCase{"records are not supported", u"return {a:1}", u"error -2740"},
    ScriptCase{"unknown token", u"return 1 @ 2", u"error -2740"},
    ScriptCase{"not a target", u"set 1 + 2 to 3", u"error -10006"},
    ScriptCase{"a later syntax error stops everything", u"error \"ran\" number 1\nset x to (1 +", u"error -2741"}));

// Prepends the rename variables and returns ruleResult, which starts as the whole name. The name
// splits at its last dot, unless that dot is the first character: "photo.jpg" gives "photo" and
// "jpg", "a.b.c" gives "a.b" and "c", and ".rc" keeps the whole name and an empty extension.
ScriptOutcome runWithName(const QString &name, const QString &code, int index = 1)
{
    QString header;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString noExt = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot + 1) : QString();
    auto lit = [](QString v) {
        // Backslashes are escaped before quotes; in the other order the backslash added before a
        // quote would be doubled again.
        v.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        v.replace(QLatin1String("\""), QLatin1String("\\\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    };
    header += QStringLiteral("set alteredFileName to %1\n").arg(lit(name));
    header += QStringLiteral("set alteredFileNameNoExt to %1\n").arg(lit(noExt));
    header += QStringLiteral("set alteredFileExtension to %1\n").arg(lit(ext));
    header += QStringLiteral("set fileIndex to %1\n").arg(index);
    header += QStringLiteral("set ruleResult to alteredFileName\n");
    // The appended `return ruleResult` runs only if the rule's code has not returned already,
    // which is how an early return decides the name.
    return compileAndRun(header + code + QStringLiteral("\nreturn ruleResult"));
}

struct RenameCase
{
    const char *name;
    const char16_t *code;
    const char16_t *before;
    // The file index offered to the script as fileIndex.
    int index;
    const char16_t *after;
};

void PrintTo(const RenameCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptRenamingTest : public ::testing::TestWithParam<RenameCase>
{
};

TEST_P(AppleScriptRenamingTest, GivesTheName)
{
    const RenameCase &c = GetParam();
    const ScriptOutcome o = runWithName(QString::fromUtf16(c.before), QString::fromUtf16(c.code), c.index);
    // On failure, the outcome's full error description is printed.
    ASSERT_TRUE(o.succeeded) << c.name << ": " << qPrintable(o.failure.description());
    // A rename rule must leave text in ruleResult; any other kind fails here.
    ASSERT_EQ(o.kind, ResultKind::Text);
    EXPECT_EQ(o.text, QString::fromUtf16(c.after)) << c.name;
}

// Splits the name without its extension on " - " and swaps the parts only when there are exactly
// two: "Artist - Title.mp3" becomes "Title - Artist.mp3", while a name with no separator keeps
// ruleResult unchanged.
const char16_t kSwap[] =
    u"set AppleScript's text item delimiters to \" - \"\n"
    u"set parts to text items of alteredFileNameNoExt\n"
    u"set AppleScript's text item delimiters to \"\"\n"
    u"if (count parts) = 2 then\n"
    u"  set ruleResult to item 2 of parts & \" - \" & item 1 of parts & \".\" & alteredFileExtension\n"
    u"end if";

const char16_t kDate[] =
    u"if alteredFileName starts with \"20\" and character 5 of alteredFileName is \"-\" then\n"
    u"  set oldDelims to AppleScript's text item delimiters\n"
    u"  set AppleScript's text item delimiters to \"-\"\n"
    u"  set {y, m, d} to text items 1 thru 3 of (text 1 thru 10 of alteredFileName)\n"
    u"  set AppleScript's text item delimiters to oldDelims\n"
    u"  set ruleResult to d & \".\" & m & \".\" & y & text 11 thru -1 of alteredFileName\n"
    u"end if";

// Upper-cases only ASCII letters, by subtracting 32 from their id ("m" is 109, giving 77, "M"),
// and only the first character and those after a space, since prev starts as a space.
const char16_t kTitleCase[] =
    u"on upperChar(c)\n"
    u"  set n to id of c\n"
    u"  if n ≥ 97 and n ≤ 122 then return character id (n - 32)\n"
    u"  return c\n"
    u"end upperChar\n"
    u"on titleCase(s)\n"
    u"  set out to \"\"\n"
    u"  set prev to \" \"\n"
    u"  repeat with c in characters of s\n"
    u"    if prev is \" \" then\n"
    u"      set out to out & upperChar(c)\n"
    u"    else\n"
    u"      set out to out & c\n"
    u"    end if\n"
    u"    set prev to c\n"
    u"  end repeat\n"
    u"  return out\n"
    u"end titleCase\n"
    u"set ruleResult to titleCase(alteredFileNameNoExt) & \".\" & alteredFileExtension";

// Splits on the found text and joins the parts with the replacement as delimiter; the saved
// delimiters are put back so the caller's text item delimiters are unchanged.
const char16_t kReplace[] =
    u"on replaceText(t, find, repl)\n"
    u"  set saved to AppleScript's text item delimiters\n"
    u"  set AppleScript's text item delimiters to find\n"
    u"  set parts to every text item of t\n"
    u"  set AppleScript's text item delimiters to repl\n"
    u"  set t to parts as text\n"
    u"  set AppleScript's text item delimiters to saved\n"
    u"  return t\n"
    u"end replaceText\n"
    u"set ruleResult to replaceText(alteredFileName, \" \", \"_\")";

// Zero padding takes the last three characters of "000" & fileIndex: for index 7, "0007" gives
// "007". The padding loop only adds zeros while the number is shorter than three digits, so 1234
// stays whole. The unicode case counts "Ve" plus combining mark, "lo", a space and one emoji as
// six characters.
INSTANTIATE_TEST_SUITE_P(Scripts, AppleScriptRenamingTest, ::testing::Values(
    RenameCase{"index suffix", u"set ruleResult to alteredFileNameNoExt & \"_\" & fileIndex & \".\" & alteredFileExtension", u"photo.jpg", 3, u"photo_3.jpg"},
    RenameCase{"zero padding", u"set ruleResult to text -3 thru -1 of (\"000\" & fileIndex) & \" \" & alteredFileName", u"photo.jpg", 7, u"007 photo.jpg"},
    RenameCase{"padding keeps long numbers", u"set n to fileIndex as text\nrepeat while length of n < 3\n  set n to \"0\" & n\nend repeat\nset ruleResult to n & \"-\" & alteredFileName", u"a.txt", 1234, u"1234-a.txt"},
    RenameCase{"delimiter replace", kReplace, u"my summer trip.jpg", 1, u"my_summer_trip.jpg"},
    RenameCase{"swap artist and title", kSwap, u"Artist - Title.mp3", 1, u"Title - Artist.mp3"},
    RenameCase{"swap leaves other names", kSwap, u"Just a title.mp3", 1, u"Just a title.mp3"},
    RenameCase{"leading date", kDate, u"2023-07-14 Holiday.jpg", 1, u"14.07.2023 Holiday.jpg"},
    RenameCase{"leading date absent", kDate, u"Holiday.jpg", 1, u"Holiday.jpg"},
    RenameCase{"considering case matches", u"considering case\n  if alteredFileName starts with \"IMG_\" then set ruleResult to \"Photo_\" & text 5 thru -1 of alteredFileName\nend considering", u"IMG_1.jpg", 1, u"Photo_1.jpg"},
    RenameCase{"considering case skips", u"considering case\n  if alteredFileName starts with \"IMG_\" then set ruleResult to \"Photo_\" & text 5 thru -1 of alteredFileName\nend considering", u"img_2.jpg", 1, u"img_2.jpg"},
    RenameCase{"handlers title case", kTitleCase, u"my summer trip.jpg", 1, u"My Summer Trip.jpg"},
    RenameCase{"strip copy suffix", u"if alteredFileNameNoExt ends with \" copy\" then set ruleResult to text 1 thru -6 of alteredFileNameNoExt & \".\" & alteredFileExtension", u"Report copy.pdf", 1, u"Report.pdf"},
    RenameCase{"remove digits", u"set out to \"\"\nrepeat with c in characters of alteredFileNameNoExt\n  if c is not in \"0123456789\" then set out to out & c\nend repeat\nset ruleResult to out & \".\" & alteredFileExtension", u"a1b22c.txt", 1, u"abc.txt"},
    RenameCase{"quote and backslash survive", u"set ruleResult to \"[\" & alteredFileName & \"]\"", u"say \"hi\\there\".txt", 1, u"[say \"hi\\there\".txt]"},
    RenameCase{"unicode name", u"set ruleResult to ((count characters of alteredFileNameNoExt) as text) & \" \" & alteredFileName", u"Ve\u0301lo \U0001F6B2.png", 1, u"6 Ve\u0301lo \U0001F6B2.png"},
    RenameCase{"early return decides", u"return \"fixed.txt\"", u"x.txt", 1, u"fixed.txt"}));

TEST(AppleScriptTest, SyntaxErrorRangeAndDescription)
{
    const QString source = QStringLiteral("set x to 1\nset y to 2 +\nreturn y");
    const ScriptOutcome o = compileAndRun(source);
    ASSERT_FALSE(o.succeeded);
    EXPECT_EQ(o.failure.number, -2741);
    EXPECT_EQ(o.failure.message, QStringLiteral("Expected expression but found end of line."));
    // Index 23 is the line break after "set y to 2 +": the first line and its break fill 0 to 10,
    // and the second line fills 11 to 22.
    EXPECT_EQ(o.failure.rangeStart, 23);
    EXPECT_EQ(source.at(23), QLatin1Char('\n'));
    // The description lists brief message, message, number and range, with the range written as
    // {start, length}.
    EXPECT_EQ(o.failure.description(),
              QStringLiteral("{\n"
                             "    ErrorBriefMessage = \"Expected expression but found end of line.\";\n"
                             "    ErrorMessage = \"Expected expression but found end of line.\";\n"
                             "    ErrorNumber = \"-2741\";\n"
                             "    ErrorRange = \"{23, 1}\";\n"
                             "}"));
}

TEST(AppleScriptTest, RunTimeErrorNamesTheVariableAndItsPlace)
{
    const QString source = QStringLiteral("set a to 1\nreturn a + missingOne");
    const ScriptOutcome o = compileAndRun(source);
    ASSERT_FALSE(o.succeeded);
    EXPECT_EQ(o.failure.number, -2753);
    // The message writes the name in lower case, but the range still points at the name as written
    // in the source.
    EXPECT_EQ(o.failure.message, QStringLiteral("The variable missingone is not defined."));
    EXPECT_EQ(source.mid(o.failure.rangeStart, o.failure.rangeLength), QStringLiteral("missingOne"));
}

TEST(AppleScriptTest, ResultKinds)
{
    EXPECT_EQ(compileAndRun(QStringLiteral("return \"a\"")).kind, ResultKind::Text);
    EXPECT_EQ(compileAndRun(QStringLiteral("return 1")).kind, ResultKind::Integer);
    EXPECT_EQ(compileAndRun(QStringLiteral("return 1.5")).kind, ResultKind::Real);
    EXPECT_EQ(compileAndRun(QStringLiteral("return {}")).kind, ResultKind::List);
    EXPECT_EQ(compileAndRun(QStringLiteral("return true")).kind, ResultKind::Boolean);
    // `missing value` has a kind of its own, apart from a bare `return`, which succeeds with no
    // value at all.
    EXPECT_EQ(compileAndRun(QStringLiteral("return missing value")).kind, ResultKind::MissingValue);
    const ScriptOutcome none = compileAndRun(QStringLiteral("return"));
    EXPECT_TRUE(none.succeeded);
    EXPECT_EQ(none.kind, ResultKind::NoValue);
    EXPECT_FALSE(none.isText());
}

TEST(AppleScriptTest, LogCollectsLines)
{
    // Each `log` adds one line; values are written as a result would be, with texts inside a list
    // quoted.
    const ScriptOutcome o = compileAndRun(QStringLiteral("log \"one\"\nlog {1, \"a\"}"));
    EXPECT_EQ(o.log, QStringList({QStringLiteral("one"), QStringLiteral("{1, \"a\"}")}));
}

TEST(AppleScriptTest, EveryRunStartsFresh)
{
    const QString source = QStringLiteral("property n : 0\nset n to n + 1\nset AppleScript's text item delimiters to \"-\"\nreturn n");
    // A property starts from its declared value on every run, so a second run also gives 1.
    EXPECT_EQ(compileAndRun(source).text, QStringLiteral("1"));
    EXPECT_EQ(compileAndRun(source).text, QStringLiteral("1"));
    // The delimiter set by the previous run does not carry over: joining uses the empty delimiter
    // again, giving "12" rather than "1-2".
    EXPECT_EQ(compileAndRun(QStringLiteral("return {1, 2} as text")).text, QStringLiteral("12"));
}

struct BudgetCase
{
    const char *name;
    const char16_t *source;
    // The failure number expected when the budget is exceeded.
    int number;
};

void PrintTo(const BudgetCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptBudgetTest : public ::testing::TestWithParam<BudgetCase>
{
};

TEST_P(AppleScriptBudgetTest, EndsAsAFailure)
{
    const BudgetCase &c = GetParam();
    const quillon::testing::HangGuard guard;
    const ScriptOutcome o = compileAndRun(QString::fromUtf16(c.source));
    ASSERT_FALSE(o.succeeded) << c.name;
    EXPECT_EQ(o.failure.number, c.number) << c.name << ": " << qPrintable(o.failure.message);
    // Even a run that failed on a limit never charged more memory than the default budget.
    EXPECT_LE(o.memoryCharged, ScriptLimits{}.maxMemoryBytes) << c.name;
}

// A result that would pass the budget is refused before it is built, so the
// storage a run made stays within the budget it was given.
TEST(AppleScriptTest, GrowthIsRefusedBeforeItIsBuilt)
{
    ScriptLimits limits;
    // A budget of 1 MiB. Each source doubles its list or text in an endless loop, so the refused
    // step is the one whose result would pass 1 MiB.
    limits.maxMemoryBytes = 1 << 20;
    for (const char16_t *source : {u"set L to {1}\nrepeat\n  set L to L & L\nend repeat",
                                   u"set s to \"x\"\nrepeat\n  set s to s & s\nend repeat",
                                   u"set L to {1, 2}\nrepeat\n  set L to (reverse of L) & L\nend repeat"}) {
        const ScriptOutcome o = compileAndRun(QString::fromUtf16(source), limits);
        ASSERT_FALSE(o.succeeded);
        // -108 is the failure the memory budget gives.
        EXPECT_EQ(o.failure.number, -108);
        EXPECT_LE(o.memoryCharged, limits.maxMemoryBytes);
        EXPECT_GT(o.memoryCharged, limits.maxMemoryBytes / 4);   // counted what it built, not a token per item
    }
}

// Linux reports ru_maxrss in kilobytes. The peak only ever rises, so a difference shows growth
// above any peak reached earlier in the process.
long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lists of texts and quoted forms are charged for what they really hold, and
// before they are built: the run fails without ever holding their storage.
// (The resident peak only tells when the test runs in a process of its own.)
TEST(AppleScriptTest, TextListsAndQuotedFormsAreChargedBeforeTheyAreBuilt)
{
    // Doubling "a" twenty times gives 2^20, or 1,048,576, characters.
    const QString million = QStringLiteral("set s to \"a\"\nrepeat 20 times\n  set s to s & s\nend repeat\n");
    // 8 << 20 is 8,388,608 apostrophes. The quoted form writes each as four characters, over 32
    // million units, which would pass the default budget before anything else is counted.
    const QString quotes = QString(8 << 20, QLatin1Char('\''));
    // The largest first: a peak reached once hides the later ones.
    const QString sources[] = {
        QStringLiteral("return quoted form of \"") + quotes + QStringLiteral("\""),
        million + QStringLiteral("return count of (every character of s)"),
        million + QStringLiteral("return count of (characters 2 thru -1 of s)"),
        QStringLiteral("set AppleScript's text item delimiters to \"\"\n") + million + QStringLiteral("return count of (text items of s)"),
    };
    for (const QString &source : sources) {
        const long before = peakResidentKb();
        const ScriptOutcome o = compileAndRun(source);
        EXPECT_FALSE(o.succeeded) << qPrintable(source.left(120));
        EXPECT_EQ(o.failure.number, -108) << qPrintable(o.failure.message);
        EXPECT_LE(o.memoryCharged, ScriptLimits{}.maxMemoryBytes);
        // The resident peak may rise by less than 24 MiB, well under what the refused results
        // would have held.
        EXPECT_LT(peakResidentKb() - before, 24 * 1024) << qPrintable(source.left(120));
    }
}

// Endless loops, a counted loop of 500 million turns and a loop of costly steps end with -1712,
// and a `try` in the loop cannot catch it. Endless recursion gives -2706 even inside a `try`.
// Doubling texts and lists gives -108, the memory failure, and a list that would hold itself or
// another that holds it gives -10006.
INSTANTIATE_TEST_SUITE_P(Budgets, AppleScriptBudgetTest, ::testing::Values(
    BudgetCase{"endless repeat", u"repeat\nend repeat", -1712},
    BudgetCase{"endless repeat with work", u"set n to 0\nrepeat while true\n  set n to n + 1\nend repeat", -1712},
    BudgetCase{"try cannot swallow the step limit", u"repeat\n  try\n    set x to 1\n  on error\n  end try\nend repeat", -1712},
    BudgetCase{"huge counted loop", u"repeat with i from 1 to 500000000\nend repeat", -1712},
    // Each step folds a long text: the step limit alone would let this run for minutes.
    BudgetCase{"costly steps under the step limit",
               u"set s to \"a b \"\nrepeat 16 times\n  set s to s & s\nend repeat\n"
               u"ignoring white space\n  repeat 99000 times\n    set f to s contains \"zz\"\n  end repeat\nend ignoring",
               -1712},
    BudgetCase{"endless recursion", u"on f(n)\n  return f(n + 1)\nend f\nreturn f(1)", -2706},
    BudgetCase{"recursion inside try", u"on f(n)\n  try\n    return f(n + 1)\n  on error\n    return 0\n  end try\nend f\nreturn f(1)", -2706},
    BudgetCase{"doubling text", u"set s to \"x\"\nrepeat\n  set s to s & s\nend repeat", -108},
    BudgetCase{"growing list", u"set L to {1}\nrepeat\n  set L to L & L\nend repeat", -108},
    BudgetCase{"list that would hold itself", u"set L to {1}\nset end of L to L\nreturn L as text", -10006},
    BudgetCase{"lists that would hold each other", u"set A to {0}\nset B to {A}\nset item 1 of A to B", -10006}));

TEST(AppleScriptTest, CustomLimitsApply)
{
    ScriptLimits limits;
    // At most ten steps: a loop of 20 turns is stopped, while one of 5 turns plus a return fits.
    limits.maxSteps = 10;
    const ScriptOutcome o = compileAndRun(QStringLiteral("repeat 20 times\nend repeat"), limits);
    ASSERT_FALSE(o.succeeded);
    EXPECT_EQ(o.failure.number, -1712);
    EXPECT_TRUE(compileAndRun(QStringLiteral("repeat 5 times\nend repeat\nreturn 1"), limits).succeeded);
}

struct LongTextCase
{
    const char *name;
    // The source doubles the pattern this many times.
    const char16_t *pattern;   // doubled `doublings` times
    int doublings;
    const char16_t *element;   // the element access, with the index i
    const char16_t *expected;  // element 10000
};

void PrintTo(const LongTextCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptLongTextTest : public ::testing::TestWithParam<LongTextCase>
{
};

// 10,000 accesses into a text of four million characters stay well within
// the default budgets only when an access does not take the text apart again.
TEST_P(AppleScriptLongTextTest, ElementAccessDoesNotSplitTheTextAgain)
{
    const LongTextCase &c = GetParam();
    // The delimiter "," is set first for the text-item case. "ab\nc d, " is 8 units, and 19
    // doublings give 4,194,304; "日本" is 2 units, and 21 doublings give the same length.
    const QString source = QStringLiteral("set AppleScript's text item delimiters to \",\"\n"
                                          "set s to %1\nrepeat %2 times\n  set s to s & s\nend repeat\n"
                                          "repeat with i from 1 to 10000\n  set e to %3\nend repeat\nreturn e")
                               .arg(quoted(QString::fromUtf16(c.pattern)))
                               .arg(c.doublings)
                               .arg(QString::fromUtf16(c.element));
    const quillon::testing::HangGuard guard;
    const ScriptOutcome o = compileAndRun(source);
    ASSERT_TRUE(o.succeeded) << c.name << ": " << qPrintable(o.failure.message);
    // Element 10000 follows from the period. For characters, 10000 is a multiple of 8, so the
    // eighth, a space. For words, three per period ("ab", "c", "d"), and 10000 leaves 1, so "ab".
    // The first paragraph is "ab" and each later one "c d, ab". In the counting case, 4,194,304
    // characters plus offset 2 plus i 10000 make 4204306.
    EXPECT_EQ(o.text, QString::fromUtf16(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Elements, AppleScriptLongTextTest, ::testing::Values(
    LongTextCase{"characters", u"ab\nc d, ", 19, u"character i of s", u" "},
    LongTextCase{"clusters beyond U+0300", u"日本", 21, u"character i of s", u"本"},
    LongTextCase{"combining marks", u"e\u0301o", 21, u"character -i of s", u"e\u0301"},
    LongTextCase{"text ranges", u"日本", 21, u"text i thru (i + 1) of s", u"本日"},
    LongTextCase{"words", u"ab\nc d, ", 19, u"word i of s", u"ab"},
    LongTextCase{"paragraphs", u"ab\nc d, ", 19, u"paragraph i of s", u"c d, ab"},
    LongTextCase{"text items", u"ab\nc d, ", 19, u"text item i of s", u" ab\nc d"},
    LongTextCase{"counting", u"日本", 21, u"(count s) + (offset of \"本日本\" in s) + i", u"4204306"}));

struct OffsetCase
{
    const char *name;
    // Added after the padding of `a`s.
    const char16_t *tail;     // follows the padding of "a"s
    const char16_t *needle;
    // Counted in the tail; -1 means no match.
    int charactersBefore;     // in the tail, counted as the text before the match splits; -1: no match
};

void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptOffsetTest : public ::testing::TestWithParam<std::tuple<int, OffsetCase>>
{
};

// `offset of` counts the characters of the text before the match, whether the
// match starts on a character or inside one, and whatever the text's length.
TEST_P(AppleScriptOffsetTest, CountsTheCharactersBeforeTheMatch)
{
    const auto &[padding, c] = GetParam();
    // The padding is 10 or 300 units. The existing comment calls 300 long enough for a text to
    // keep its characters.
    const QString hay = QString(padding, QLatin1Char('a')) + QString::fromUtf16(c.tail);
    const QString source = QStringLiteral("return offset of %1 in %2").arg(quoted(QString::fromUtf16(c.needle)), quoted(hay));
    // A match inside a cluster splits it, so the text before counts the split part as a character.
    // With padding 10 and "at the combining mark", the text before is ten a's and a lone e, eleven
    // characters, so the offset is 12. No match gives 0.
    const int expected = c.charactersBefore < 0 ? 0 : padding + c.charactersBefore + 1;
    EXPECT_EQ(outcomeOf(source), QString::number(expected)) << c.name << " after " << padding << " units";
}

// Short texts and texts long enough to keep their characters.
INSTANTIATE_TEST_SUITE_P(Clusters, AppleScriptOffsetTest, ::testing::Combine(::testing::Values(10, 300), ::testing::Values(
    OffsetCase{"at a combining sequence", u"e\u0301x", u"e\u0301", 0},
    OffsetCase{"at the combining mark", u"e\u0301x", u"\u0301", 1},
    OffsetCase{"at the second of two marks", u"e\u0301\u0323x", u"\u0323", 1},
    OffsetCase{"after a combining sequence", u"e\u0301x", u"x", 1},
    OffsetCase{"at a line break's linefeed", u"\r\nx", u"\n", 1},
    OffsetCase{"at a ZWJ sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", u"\U0001F468\u200D", 0},
    OffsetCase{"at a joiner in a ZWJ sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", u"\u200D\U0001F469", 1},
    OffsetCase{"at the second emoji of a ZWJ sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", u"\U0001F469", 1},
    OffsetCase{"at the last emoji of a ZWJ sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", u"\U0001F467", 1},
    OffsetCase{"after a ZWJ sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", u"x", 1},
    OffsetCase{"at the skin tone", u"\U0001F44D\U0001F3FDx", u"\U0001F3FD", 1},
    OffsetCase{"at the skin tone of a letter", u"e\U0001F3FDx", u"\U0001F3FD", 1},
    OffsetCase{"after a skin tone", u"\U0001F44D\U0001F3FDx", u"x", 1},
    OffsetCase{"at the second flag", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAx", u"\U0001F1E9\U0001F1EA", 1},
    OffsetCase{"across two flags", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAx", u"\U0001F1F7\U0001F1E9", 1},
    OffsetCase{"in the second flag", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAx", u"\U0001F1EA", 2},
    OffsetCase{"after two flags", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAx", u"x", 2},
    OffsetCase{"no match", u"e\u0301x", u"\u0323", -1})));

TEST(AppleScriptTest, CpuTimeLimitEndsARunTheStepLimitWouldNot)
{
    ScriptLimits limits;
    // With steps unlimited, only the 100 ms CPU limit can end this loop.
    limits.maxSteps = std::numeric_limits<std::int64_t>::max();
    limits.maxCpuTime = std::chrono::milliseconds(100);
    const quillon::testing::HangGuard guard;
    const ScriptOutcome o = compileAndRun(QStringLiteral("repeat\n  try\n    set x to 1\n  end try\nend repeat"), limits);
    ASSERT_FALSE(o.succeeded);
    EXPECT_EQ(o.failure.number, -1712);
    // The message states the limit in seconds.
    EXPECT_TRUE(o.failure.message.contains(QLatin1String("0.1 seconds"))) << qPrintable(o.failure.message);
}

// Runs the script under a hang guard of 60 s.
ScriptOutcome runGuarded(const QString &source, const ScriptLimits &limits = {})
{
    // The run is guarded for 60 s.
    const quillon::testing::HangGuard guard(std::chrono::seconds(60));
    return compileAndRun(source, limits);
}

struct SplitCase
{
    const char *name;
    const char16_t *considering;   // the block the split runs in
    const char16_t *pattern;       // doubled 18 times
    // The pattern is doubled 18 times.
    const char16_t *delimiter;     // beside "xyz", which never occurs
    // The delimiter is used beside "xyz".
    const char16_t *expected;      // count, first item, item -2, length of the last
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptLongSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

// A million units, a delimiter that never occurs beside one that does: the
// split searches the text about once, not once per item.
TEST_P(AppleScriptLongSplitTest, SplitsALongTextUnderTheDefaultBudgets)
{
    const SplitCase &c = GetParam();
    // "a b," doubled 18 times is 1,048,576 units with 262,144 commas, so 262,145 items whose last
    // is empty (length 0) and whose first and second-to-last are "a b". The first word of the
    // block fills %3, closing it with "end considering" or "end ignoring".
    const QString source = QStringLiteral("set AppleScript's text item delimiters to {\"xyz\", %4}\n"
                                          "set s to %1\nrepeat 18 times\n  set s to s & s\nend repeat\n"
                                          "%2\n  set n to count (text items of s)\n"
                                          "  return (n as text) & \"|\" & text item 1 of s & \"|\" & text item -2 of s"
                                          " & \"|\" & (length of (text item -1 of s))\nend %3")
                               .arg(quoted(QString::fromUtf16(c.pattern)), QString::fromUtf16(c.considering),
                                    QString::fromUtf16(c.considering).section(QLatin1Char(' '), 0, 0),
                                    quoted(QString::fromUtf16(c.delimiter)));
    const ScriptOutcome o = runGuarded(source);
    ASSERT_TRUE(o.succeeded) << c.name << ": " << qPrintable(o.failure.message);
    EXPECT_EQ(o.text, QString::fromUtf16(c.expected)) << c.name;
}

// In the last case white space is ignored, so each ", ," in the text matches the ",," delimiter.
INSTANTIATE_TEST_SUITE_P(Delimiters, AppleScriptLongSplitTest, ::testing::Values(
    SplitCase{"exact", u"considering case", u"a b,", u",", u"262145|a b|a b|0"},
    SplitCase{"ignoring case", u"ignoring case", u"a B,", u",", u"262145|a B|a B|0"},
    SplitCase{"folded", u"ignoring white space", u"a b,", u",", u"262145|a b|a b|0"},
    SplitCase{"folded, a match spread out", u"ignoring white space", u"a b, ,", u",,", u"262145|a b|a b|0"}));

// Each of these folds four million characters that decompose: seconds of
// work inside one operation, with no statement in between.
const char16_t *const kLongFolds[] = {
    u"return s = s",
    u"set AppleScript's text item delimiters to {\"xyz\", \"q\"}\nreturn count (text items of s)",
    u"return s contains \"zz\"",
};

QString longFold(const char16_t *operation)
{
    // Doubling "é" 22 times gives 4,194,304 characters, each of which decomposes when diacriticals
    // are ignored.
    return QStringLiteral("set s to \"\u00e9\"\nrepeat 22 times\n  set s to s & s\nend repeat\n"
                          "ignoring diacriticals\n%1\nend ignoring")
        .arg(QString::fromUtf16(operation));
}

TEST(AppleScriptTest, CpuTimeLimitStopsALongOperationInsideIt)
{
    ScriptLimits limits;
    limits.maxCpuTime = std::chrono::milliseconds(100);
    // With a 1 GiB memory budget, the CPU limit is what ends the run.
    limits.maxMemoryBytes = 1ll << 30;
    for (const char16_t *operation : kLongFolds) {
        const ScriptOutcome o = runGuarded(longFold(operation), limits);
        ASSERT_FALSE(o.succeeded) << qPrintable(QString::fromUtf16(operation));
        EXPECT_EQ(o.failure.number, -1712) << qPrintable(o.failure.message);
        EXPECT_TRUE(o.failure.message.contains(QLatin1String("0.1 seconds"))) << qPrintable(o.failure.message);
    }
}

TEST(AppleScriptTest, CancelStopsALongOperationInsideIt)
{
    for (const char16_t *operation : kLongFolds) {
        std::atomic<bool> cancel{false};
        ScriptLimits limits;
        // The CPU limit is a minute, so only the cancel, set after 200 ms of wall time, can end
        // the fold, with -128.
        limits.maxCpuTime = std::chrono::minutes(1);
        limits.maxMemoryBytes = 1ll << 30;
        limits.cancel = &cancel;
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel = true;
        });
        const ScriptOutcome o = runGuarded(longFold(operation), limits);
        // Joined before the assertions, so no canceller thread outlives its local flag.
        canceller.join();
        ASSERT_FALSE(o.succeeded) << qPrintable(QString::fromUtf16(operation));
        EXPECT_EQ(o.failure.number, -128) << qPrintable(o.failure.message);
    }
}

// The CPU time a run has used counts from its start: under no time at all,
// the first check already stops it.
TEST(AppleScriptTest, CpuTimeCountsFromTheStartOfTheRun)
{
    ScriptLimits limits;
    // Zero time: the first check already finds the budget spent.
    limits.maxCpuTime = std::chrono::milliseconds(0);
    const ScriptOutcome o = compileAndRun(QStringLiteral("repeat 5000 times\nend repeat\nreturn 1"), limits);
    ASSERT_FALSE(o.succeeded);
    EXPECT_EQ(o.failure.number, -1712) << qPrintable(o.failure.message);
    // The same script with the default limits finishes, so the failure above is the time limit's
    // doing.
    EXPECT_TRUE(compileAndRun(QStringLiteral("repeat 5000 times\nend repeat\nreturn 1")).succeeded);
}

// The CPU time used so far by the calling thread, in nanoseconds.
std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A run that shares its time adds the thread's CPU time from its start to its
// end, compiling included, though it never reaches a check: a long script
// whose body is skipped, and one that does not compile at its last line.
TEST(AppleScriptTest, SharedTimeCountsTheWholeRunCheckedOrNot)
{
    // 4,000 lines that are compiled but never run, since `if false` skips them.
    QString skipped = QStringLiteral("if false then\n");
    for (int i = 0; i < 4000; ++i)
        skipped += QStringLiteral("set s to s & \"line %1\" & (count s)\n").arg(i);
    // The second source ends with a bare `end` instead of `end if` and a return, so it fails to
    // compile only at its last line.
    const QString sources[] = {skipped + QStringLiteral("end if\nreturn 1"), skipped + QStringLiteral("end")};
    for (const QString &source : sources) {
        std::atomic<std::int64_t> shared{0};
        ScriptLimits limits;
        limits.sharedCpuNs = &shared;
        const std::int64_t started = threadCpuNs();
        compileAndRun(source, limits);
        const std::int64_t used = threadCpuNs() - started;
        // The shared total must take in more than half of the thread's measured CPU time and never
        // more than all of it.
        EXPECT_GT(shared.load(), used / 2) << "used " << used;
        EXPECT_LE(shared.load(), used);
    }
}

// Each thread has its own timer, so the handler rearms the timer of the thread it runs on.
thread_local timer_t holdTimer{};

// Sleeps, then lets the thread run 20 us before the next hold.
void sleepOnSignal(int)
{
    // Sleeps 1 ms, then arms a one-shot timer for 20 µs, so the thread spends far longer sleeping
    // than running.
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
    const itimerspec next{{0, 0}, {0, 20000}};
    timer_settime(holdTimer, 0, &next, nullptr);
}

// Runs on fresh threads that keep being held off the processor (a timer of
// their own whose signal handler sleeps stands for a loaded machine): their wall time runs far ahead of their CPU time, and the shared
// total gets no more than the CPU time they used.
TEST(AppleScriptTest, SharedTimeOnFreshThreadsIsTheirOwn)
{
    struct sigaction action{}, saved{};
    action.sa_handler = sleepOnSignal;
    sigemptyset(&action.sa_mask);
    // The previous handler is kept and put back after the threads are done.
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);

    const quillon::testing::HangGuard guard;
    constexpr int kThreads = 8;
    std::atomic<std::int64_t> shared{0}, used{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            go.wait(false);   // asleep: the thread's CPU clock stays young
            // SIGEV_THREAD_ID sends the signal to this thread alone; the tid field is the
            // Linux-specific member of sigevent.
            sigevent event{};
            event.sigev_notify = SIGEV_THREAD_ID;
            event.sigev_signo = SIGUSR1;
            event._sigev_un._tid = gettid();
            // A monotonic timer fires by wall time, so a hold comes every 20 µs whether or not the
            // thread is running.
            ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &holdTimer), 0);
            const itimerspec first{{0, 0}, {0, 20000}};
            timer_settime(holdTimer, 0, &first, nullptr);
            ScriptLimits limits;
            limits.sharedCpuNs = &shared;
            // The shared limit of an hour is never reached, so every run should finish.
            limits.maxSharedCpuTime = std::chrono::hours(1);
            const std::int64_t started = threadCpuNs();
            const ScriptOutcome o = compileAndRun(QStringLiteral("repeat 100000 times\nend repeat\nreturn 1"), limits);
            // Each thread adds the CPU time it measured itself, the ceiling the shared total is
            // checked against.
            used += threadCpuNs() - started;
            // The timer is deleted before the thread ends, so no later signal targets a thread
            // that is gone.
            timer_delete(holdTimer);
            EXPECT_TRUE(o.succeeded) << qPrintable(o.failure.message);
        });
    }
    go = true;
    go.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    // The old handler is put back once no timer is left.
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_GT(shared.load(), 0);
    EXPECT_LE(shared.load(), used.load()) << "used " << used.load();
}

void sleepOnce(int)
{
    // One pause of 700 ms, longer than the run's 500 ms CPU limit.
    const timespec pause{0, 700000000};
    nanosleep(&pause, nullptr);
}

// A run alone counts its own thread's CPU time, not the time since it
// started: held off the processor for 700 ms while it compiles (a timer on
// the thread's CPU clock whose signal handler sleeps), a run that uses far
// less than its 500 ms finishes.
TEST(AppleScriptTest, RunAloneCountsItsThreadsCpuTimeNotTheWallClock)
{
    // The skipped lines make compiling take long enough for the timer below to fire while it goes
    // on.
    QString source = QStringLiteral("if false then\n");
    for (int i = 0; i < 4000; ++i)
        source += QStringLiteral("set s to s & \"line %1\" & (count s)\n").arg(i);
    source += QStringLiteral("end if\nrepeat 10000 times\nend repeat\nreturn 1");

    struct sigaction action{}, saved{};
    action.sa_handler = sleepOnce;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &saved), 0);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGUSR2;
    event._sigev_un._tid = gettid();
    timer_t timer{};
    // A timer on this thread's own CPU clock, so it fires after 1 ms of the thread's work, in the
    // middle of the compile.
    ASSERT_EQ(timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer), 0);
    ScriptLimits limits;
    limits.maxCpuTime = std::chrono::milliseconds(500);
    const itimerspec soon{{0, 0}, {0, 1000000}};   // after 1 ms of this thread's CPU time
    timer_settime(timer, 0, &soon, nullptr);
    const std::int64_t started = threadCpuNs();
    const ScriptOutcome o = compileAndRun(source, limits);
    const std::int64_t used = threadCpuNs() - started;
    timer_delete(timer);
    sigaction(SIGUSR2, &saved, nullptr);
    // If the run used its whole 500 ms of CPU itself, a failure could not be laid on the wall
    // clock, so the test stops here.
    ASSERT_LT(used, 500000000) << "the run itself used its whole budget";
    EXPECT_TRUE(o.succeeded) << qPrintable(o.failure.message) << ", used " << used / 1000000 << " ms";
}

// 200,000 lines (about 9 MB) inside an `if` that is skipped: compiling is all
// the work, and it answers to the run's limits as running does.
const QString &longSkippedScript()
{
    // Built once and kept as a static, since several cases share the nine-megabyte text.
    static const QString source = [] {
        QString s = QStringLiteral("if false then\n");
        for (int i = 0; i < 200000; ++i)
            s += QStringLiteral("set r to r & \"-%1\" & 1\n").arg(i);
        return s + QStringLiteral("end if\nreturn 1");
    }();
    return source;
}

struct CompileLimitCase
{
    const char *name;
    int number;
    // Only part of the message is checked.
    const char *message;   // a part of the failure's message
};

void PrintTo(const CompileLimitCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptCompileLimitTest : public ::testing::TestWithParam<CompileLimitCase>
{
};

TEST_P(AppleScriptCompileLimitTest, StopsTheCompile)
{
    const CompileLimitCase &c = GetParam();
    const QString &source = longSkippedScript();
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> shared{0};
    ScriptLimits limits;
    const std::string name = c.name;
    // For every case but "memory" the memory budget is raised and the CPU limit set to a minute,
    // so only the case's own limit can end the compile.
    if (name != "memory") {
        limits.maxMemoryBytes = std::numeric_limits<std::int64_t>::max() / 2;
        limits.maxCpuTime = std::chrono::minutes(1);
    }
    if (name == "cpu time")
        limits.maxCpuTime = std::chrono::milliseconds(200);
    if (name == "cancel") {
        cancel = true;
        limits.cancel = &cancel;
    }
    if (name == "shared cpu time") {
        limits.sharedCpuNs = &shared;
        // Fills the shared total with the whole shared budget, taking its count as milliseconds
        // and converting to nanoseconds, so the first check finds the shared time spent.
        shared = std::int64_t(limits.maxSharedCpuTime.count()) * 1000000;
    }
    const quillon::testing::HangGuard guard;
    const long before = peakResidentKb();
    const ScriptOutcome o = compileAndRun(source, limits);
    ASSERT_FALSE(o.succeeded) << c.name;
    EXPECT_EQ(o.failure.number, c.number) << qPrintable(o.failure.message);
    EXPECT_TRUE(o.failure.message.contains(QLatin1String(c.message))) << qPrintable(o.failure.message);
    // The failure points inside the source, past its start and before its end, at the place where
    // the compile stopped.
    EXPECT_GT(o.failure.rangeStart, 0);
    EXPECT_LT(o.failure.rangeStart, source.size());
    // Compiled in full, the text takes several hundred MB.
    EXPECT_LT(peakResidentKb() - before, 96 * 1024) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Limits, AppleScriptCompileLimitTest, ::testing::Values(
    CompileLimitCase{"memory", -108, "more than 64 MB of memory"},
    CompileLimitCase{"cpu time", -1712, "after 0.2 seconds of running"},
    CompileLimitCase{"cancel", -128, "its run was cancelled"},
    CompileLimitCase{"shared cpu time", -1712, "used 3 seconds together"}));

// A compare under `ignoring` folds both texts first; the folded copies are
// charged before they are made, so the run fails instead of holding them.
TEST(AppleScriptTest, FoldedCopiesAreChargedBeforeTheyAreBuilt)
{
    // "a.c" doubled 22 times is 12,582,912 units.
    const QString twelveMillion = QStringLiteral("set s to \"a.c\"\nrepeat 22 times\n  set s to s & s\nend repeat\n");
    const QString operations[] = {
        QStringLiteral("ignoring punctuation\n  return s = s\nend ignoring"),
        QStringLiteral("ignoring punctuation\n  return s contains \"zz\"\nend ignoring"),
        QStringLiteral("set AppleScript's text item delimiters to \"b\"\n"
                       "ignoring punctuation\n  return text item 1 of s\nend ignoring"),
    };
    for (const QString &operation : operations) {
        const long before = peakResidentKb();
        // A fold ignoring punctuation would build copies of that text; the copies are charged
        // first, so the run fails with -108.
        const ScriptOutcome o = runGuarded(twelveMillion + operation);
        EXPECT_FALSE(o.succeeded) << qPrintable(operation);
        EXPECT_EQ(o.failure.number, -108) << qPrintable(o.failure.message);
        EXPECT_LE(o.memoryCharged, ScriptLimits{}.maxMemoryBytes);
        // The text itself takes 24 MB, and the copy it grew from 12 MB more.
        EXPECT_LT(peakResidentKb() - before, 56 * 1024) << qPrintable(operation);
    }
}

} // namespace

namespace {

// A needle of two million units that nearly matches at each of 65,537 places
// of a text, searched again and again: a search that compares most of
// the needle at each place before it reports its work runs for minutes
// between two looks at its budget.
struct LongNeedleCase
{
    const char *name;
    // The considering or ignoring block the search runs in.
    const char16_t *block;       // the considering / ignoring block the search runs in
    // The search expression; NEEDLE stands for n written out as a literal.
    const char16_t *expression;  // searches for n in s; NEEDLE stands for n written out as a literal
};

void PrintTo(const LongNeedleCase &c, std::ostream *os) { *os << c.name; }

QString longNeedleScript(const LongNeedleCase &c)
{
    QString expression = QString::fromUtf16(c.expression);
    if (expression.contains(QLatin1String("NEEDLE")))
        expression.replace(QLatin1String("NEEDLE"), quoted(QLatin1Char('b') + QString((1 << 21) - 1, QLatin1Char('a'))));
    const QString block = QString::fromUtf16(c.block);
    // s is 2^21 a's and n is "b" and the same number of a's less one, so equally long. Adding
    // 65,536 more a's gives 65,537 places where the needle fits but never matches. The loop of 100
    // million turns can end only on a limit or a cancel.
    return QStringLiteral("set s to \"a\"\nrepeat 21 times\n  set s to s & s\nend repeat\n"
                          "set n to \"b\" & text 2 thru -1 of s\nset s to s & text 1 thru 65536 of s\n"
                          "%1\n  repeat with i from 1 to 100000000\n"
                          // A new delimiter each turn: the split is made again.
                          "    set AppleScript's text item delimiters to {n, \"q\" & i}\n"
                          "    set r to %2\n  end repeat\nend %3")
        .arg(block, expression, block.section(QLatin1Char(' '), 0, 0));
}

ScriptLimits longNeedleLimits()
{
    ScriptLimits limits;
    // What the turns make is charged, though each turn lets go of the last
    // turn's result.
    limits.maxMemoryBytes = std::numeric_limits<std::int64_t>::max() / 2;
    return limits;
}

class AppleScriptLongNeedleTest : public ::testing::TestWithParam<LongNeedleCase>
{
};

// CPU time of the run's thread by which its texts are made and folded, in
// every mode, several times over: a limit or a cancel after it lands in a
// search, not while the texts are being made or folded. Counted on the
// thread's own clock, so a loaded machine does not bring it forward.
constexpr std::chrono::milliseconds kPastTheFold{1000};

TEST_P(AppleScriptLongNeedleTest, CpuTimeLimitStopsTheSearch)
{
    const LongNeedleCase &c = GetParam();
    ScriptLimits limits = longNeedleLimits();
    limits.maxCpuTime = kPastTheFold;
    const quillon::testing::HangGuard guard;
    const ScriptOutcome o = compileAndRun(longNeedleScript(c), limits);
    ASSERT_FALSE(o.succeeded) << c.name;
    EXPECT_EQ(o.failure.number, -1712) << c.name << ": " << qPrintable(o.failure.message);
    // The message gives the limit as "1 seconds".
    EXPECT_TRUE(o.failure.message.contains(QLatin1String("after 1 seconds"))) << qPrintable(o.failure.message);
}

TEST_P(AppleScriptLongNeedleTest, CancelStopsTheSearch)
{
    const LongNeedleCase &c = GetParam();
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    ScriptLimits limits = longNeedleLimits();
    limits.maxCpuTime = std::chrono::minutes(1);
    limits.cancel = &cancel;
    clockid_t runClock{};
    // The run's thread CPU clock, so the canceller thread can read how much CPU time the run has
    // used.
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &runClock), 0);
    const quillon::testing::HangGuard guard;
    // Once the run's thread has used kPastTheFold, so the search is under way.
    const std::int64_t started = threadCpuNs();
    // Polls every 2 ms and sets cancel once the run's thread has used kPastTheFold of CPU; `done`
    // stops the polling if the run ends first.
    std::thread canceller([&] {
        const std::int64_t due = started + std::chrono::nanoseconds(kPastTheFold).count();
        while (!done) {
            timespec ts{};
            clock_gettime(runClock, &ts);
            if (std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec >= due) {
                cancel = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const ScriptOutcome o = compileAndRun(longNeedleScript(c), limits);
    // Set before the join, so a canceller still waiting stops polling.
    done = true;
    canceller.join();
    ASSERT_FALSE(o.succeeded) << c.name;
    EXPECT_EQ(o.failure.number, -128) << c.name << ": " << qPrintable(o.failure.message);
}

INSTANTIATE_TEST_SUITE_P(Searches, AppleScriptLongNeedleTest, ::testing::Values(
    LongNeedleCase{"offset ignoring case", u"ignoring case", u"offset of n in s"},
    LongNeedleCase{"offset considering case", u"considering case", u"offset of n in s"},
    LongNeedleCase{"offset of a literal needle", u"ignoring case", u"offset of NEEDLE in s"},
    LongNeedleCase{"contains considering case", u"considering case", u"s contains n"},
    LongNeedleCase{"contains ignoring case", u"ignoring case", u"s contains n"},
    LongNeedleCase{"text items ignoring case", u"ignoring case", u"count (text items of s)"},
    LongNeedleCase{"text items considering case", u"considering case", u"count (text items of s)"},
    LongNeedleCase{"offset ignoring punctuation", u"ignoring punctuation", u"offset of n in s"},
    LongNeedleCase{"contains ignoring white space", u"ignoring white space", u"s contains n"},
    LongNeedleCase{"text items ignoring hyphens", u"ignoring hyphens", u"count (text items of s)"},
    LongNeedleCase{"offset ignoring diacriticals", u"ignoring diacriticals", u"offset of n in s"},
    LongNeedleCase{"contains considering numeric strings", u"considering numeric strings", u"s contains n"}));

struct NeedleAnswerCase
{
    // The name of the case, printed by PrintTo.
    const char *name;
    // Builds s and n; the needle n is also the text item delimiter.
    const char16_t *setup;   // makes s and n
    const char16_t *expected;
};

void PrintTo(const NeedleAnswerCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptNeedleAnswerTest : public ::testing::TestWithParam<std::tuple<const char16_t *, NeedleAnswerCase>>
{
};

// Texts past a few hundred units and needles past a few units, where the
// search takes its own way: the answers in every mode.
TEST_P(AppleScriptNeedleAnswerTest, FindsTheFirstMatch)
{
    const auto &[mode, c] = GetParam();
    const QString block = QString::fromUtf16(mode);
    // In "nearly matching", s is 4,096 a's followed by n, which is "b" and 1,000 a's, and a final
    // "a": the offset is 4097, there are 2 items, and s does not end with n. In "periodic", p is
    // 512 units and s is p, p and "abc": n, p and "abc", is first found at 513.
    const QString source = QStringLiteral("%1\nset AppleScript's text item delimiters to n\n%2\n"
                                          "  return {offset of n in s, s contains n, count (text items of s), "
                                          "s starts with n, s ends with n}\nend %3")
                               .arg(QString::fromUtf16(c.setup), block, block.section(QLatin1Char(' '), 0, 0));
    const quillon::testing::HangGuard guard;
    // A mode that changes any answer, or a search that takes too long, fails the case for that
    // block.
    EXPECT_EQ(outcomeOf(source), QString::fromUtf16(c.expected)) << c.name << ", " << qPrintable(block);
}

INSTANTIATE_TEST_SUITE_P(Needles, AppleScriptNeedleAnswerTest, ::testing::Combine(
    ::testing::Values(u"ignoring case", u"considering case", u"ignoring punctuation", u"ignoring white space",
                      u"ignoring hyphens", u"ignoring diacriticals", u"considering numeric strings"),
    ::testing::Values(
        NeedleAnswerCase{"longer than the text",
                         u"set s to \"a\"\nrepeat 10 times\n  set s to s & s\nend repeat\nset n to s & \"a\"",
                         u"{0, false, 1, false, false}"},
        NeedleAnswerCase{"nearly matching everywhere, found once",
                         u"set s to \"a\"\nrepeat 12 times\n  set s to s & s\nend repeat\n"
                         u"set n to \"b\" & text 1 thru 1000 of s\nset s to s & n & \"a\"",
                         u"{4097, true, 2, false, false}"},
        NeedleAnswerCase{"periodic",
                         u"set p to \"ab\"\nrepeat 8 times\n  set p to p & p\nend repeat\n"
                         u"set s to p & p & \"abc\"\nset n to p & \"abc\"",
                         u"{513, true, 2, false, true}"},
        NeedleAnswerCase{"the whole text", u"set s to \"ab\"\nrepeat 9 times\n  set s to s & s\nend repeat\nset n to s",
                         u"{1, true, 2, true, true}"})));

// Ignoring case, a needle with a letter beyond U+FFFF that has a case partner
// some way from its end is found wherever it lies in a long text.
TEST(AppleScriptTest, LongNeedleWithALetterBeyondTheBasicPlaneIsFoundIgnoringCase)
{
    // The needle is 300 units: 44 x's, the letter beyond the basic plane (two units), then 254
    // y's.
    const QString needle = QString(44, QLatin1Char('x')) + QString::fromUtf16(u"\U00010400") + QString(254, QLatin1Char('y'));
    const QString tail = needle + QString(50, QLatin1Char('w'));
    const QString source = QStringLiteral("set n to %1\nreturn {offset of n in %2, offset of n in %3, %3 contains n}")
                               .arg(quoted(needle), quoted(QString(764, QLatin1Char('z')) + tail),
                                    quoted(QString(1019, QLatin1Char('z')) + tail));
    // With 764 and 1,019 z's before it, the needle starts at characters 765 and 1020.
    EXPECT_EQ(outcomeOf(source), QStringLiteral("{765, 1020, true}"));
}

} // namespace

namespace {

// Lists that share their sublists: a and b are built apart, alike, and
// each reaches 2^60 leaves through 61 lists. c holds a among other items.
QString sharedListScript(const char16_t *body)
{
    // Each of the 60 turns puts the same list in twice, so a and b are each 61 lists deep and
    // reach 2^60 leaves. A walk that visits every leaf cannot finish.
    return QStringLiteral("set a to {1}\nset b to {1}\nrepeat 60 times\n  set a to {a, a}\n  set b to {b, b}\nend repeat\n"
                          "set c to {0, a, 2}\n%1")
        .arg(QString::fromUtf16(body));
}

struct SharedListCase
{
    const char *name;
    const char16_t *body;
};

void PrintTo(const SharedListCase &c, std::ostream *os) { *os << c.name; }

class AppleScriptSharedListTest : public ::testing::TestWithParam<SharedListCase>
{
};

TEST_P(AppleScriptSharedListTest, CpuTimeLimitStopsTheWalk)
{
    const SharedListCase &c = GetParam();
    ScriptLimits limits;
    // The CPU limit is 300 ms, reported as "0.3 seconds".
    limits.maxCpuTime = std::chrono::milliseconds(300);
    const quillon::testing::HangGuard guard;
    const ScriptOutcome o = compileAndRun(sharedListScript(c.body), limits);
    ASSERT_FALSE(o.succeeded) << c.name;
    EXPECT_EQ(o.failure.number, -1712) << c.name << ": " << qPrintable(o.failure.message);
    EXPECT_TRUE(o.failure.message.contains(QLatin1String("0.3 seconds"))) << qPrintable(o.failure.message);
}

TEST_P(AppleScriptSharedListTest, CancelStopsTheWalk)
{
    const SharedListCase &c = GetParam();
    std::atomic<bool> cancel{false};
    ScriptLimits limits;
    limits.maxCpuTime = std::chrono::minutes(1);
    limits.cancel = &cancel;
    const quillon::testing::HangGuard guard;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const ScriptOutcome o = compileAndRun(sharedListScript(c.body), limits);
    // Joined before the assertions, so no canceller thread outlives its local flag.
    canceller.join();
    ASSERT_FALSE(o.succeeded) << c.name;
    EXPECT_EQ(o.failure.number, -128) << c.name << ": " << qPrintable(o.failure.message);
}

// Each body compares or searches a against b, which are alike but share nothing; the tests check
// that a limit or a cancel ends the walk.
INSTANTIATE_TEST_SUITE_P(Walks, AppleScriptSharedListTest, ::testing::Values(
    SharedListCase{"equality", u"return a = b"},
    SharedListCase{"inequality", u"return a ≠ b"},
    SharedListCase{"contains", u"return c contains {b}"},
    SharedListCase{"does not contain", u"return c does not contain {b, 2}"},
    SharedListCase{"is in", u"return {b} is in c"},
    SharedListCase{"starts with", u"return {a, 0} starts with {b}"},
    SharedListCase{"ends with", u"return c ends with {b, 2}"},
    SharedListCase{"equal items in a loop", u"repeat with x in {b, b}\n  if x = a then set r to 1\nend repeat"}));

// Putting a list into another looks into each list it holds once, however
// often it is shared; a list that reaches the one it would go into, at
// any depth, is refused.
TEST(AppleScriptTest, PuttingASharedListIntoAnotherLooksIntoEachListOnce)
{
    // c holds 0, a and 2. Adding a at either end gives 4 items, and replacing item 1 keeps 3.
    // Putting a list where it would reach itself, at depth 61 or 150, is refused with -10006. A
    // null expected marks the case checked by its kind and opening braces.
    const ScriptCase cases[] = {
        {"set end of", u"set end of c to a\nreturn count c", u"4"},
        {"set beginning of", u"set beginning of c to a\nreturn count c", u"4"},
        {"set item k of", u"set item 1 of c to a\nreturn count c", u"3"},
        {"the issue's script", u"set c to {}\nset end of c to a\nreturn count c", u"1"},
        {"a list holding itself 61 deep", u"set z to {}\nset a to {z}\nrepeat 60 times\n  set a to {a, a}\nend repeat\n"
                                          u"set end of z to a",
         u"error -10006"},
        {"set item of the list at the bottom", u"set item 1 of item 1 of item 1 of a to c", u"error -10006"},
        {"set beginning of a list 150 deep",
         u"set z to {}\nset d to z\nrepeat 150 times\n  set d to {d}\nend repeat\nset beginning of z to d", u"error -10006"},
        {"the result handed back", u"return a", nullptr},
    };
    const quillon::testing::HangGuard guard;
    for (const ScriptCase &c : cases) {
        const ScriptOutcome o = compileAndRun(sharedListScript(c.source));
        if (!c.expected) {
            ASSERT_TRUE(o.succeeded) << c.name << ": " << qPrintable(o.failure.message);
            EXPECT_EQ(o.kind, ResultKind::List);
            // The result is checked only by its kind and its opening braces; a failure prints the
            // first 100 characters.
            EXPECT_TRUE(o.text.startsWith(QLatin1String("{{{{"))) << qPrintable(o.text.left(100));
            continue;
        }
        const QString got = o.succeeded ? (o.kind == ResultKind::Text ? quoted(o.text) : o.text)
                                        : QStringLiteral("error %1").arg(o.failure.number);
        EXPECT_EQ(got, QString::fromUtf16(c.expected)) << c.name << ": " << qPrintable(o.failure.message);
    }
}

// A list 200,000 deep, made in a few thousand steps: coercing it walks down
// without a stack frame a level, and so does letting it go.
TEST(AppleScriptTest, ListsNestedVeryDeepAreCoercedAndFreed)
{
    // Fifty braces on each side, applied 4,000 times, give a list 200,000 deep.
    const QString wrap = QString(50, QLatin1Char('{')) + QLatin1Char('n') + QString(50, QLatin1Char('}'));
    // Each n coerces down to 1 through its one-item lists, so `character id {n, n}` gives two
    // characters of id 1. Coercing n to text fails with -2706.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"return 1", u"1"},
        {u"return n as integer", u"1"},
        {u"return (n as number) + 1", u"2"},
        {u"return n as real", u"1.0"},
        {u"set x to {2}\nrepeat 40 times\n  set x to {x, x}\nend repeat\nreturn 3", u"3"},
        {u"set n to {{true}}\nrepeat 4000 times\n  set n to WRAP\nend repeat\nif n then return 4", u"4"},
        {u"return character id {n, n}", u"\"\u0001\u0001\""},
        {u"return n as text", u"error -2706"},
    };
    const quillon::testing::HangGuard guard;
    for (const auto &[tail, expected] : cases) {
        QString source = QStringLiteral("set n to {1}\nrepeat 4000 times\n  set n to %1\nend repeat\n%2")
                             .arg(wrap, QString::fromUtf16(tail));
        // WRAP is also replaced inside the tail, where one case rebuilds n from {{true}} and then
        // uses it as a condition.
        source.replace(QLatin1String("WRAP"), wrap);
        EXPECT_EQ(outcomeOf(source), QString::fromUtf16(expected)) << qPrintable(QString::fromUtf16(tail));
    }
}

} // namespace
