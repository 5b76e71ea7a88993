/*
 * Declares the vocabulary the lexer hands to the parser: the keyword list, the Kw and Tok enums,
 * and the Token and LexError records that lex() fills. The keyword list is an X-macro, expanded
 * once here into Kw and once in ScriptLexer.cpp into the keyword lookup table, so adding a keyword
 * means adding one entry. Tokens refer back into the source by UTF-16 offsets instead of holding
 * copies of their text.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace quillon::applescript {

// Words the parser gives a meaning to. Soft words (see isSoftKeyword) may
// still name variables; the others are reserved.
#define QUILLON_AS_KEYWORDS(X) \
    X(After, "after") X(Alias, "alias") X(And, "and") X(Application, "application") \
    X(AppleScript, "applescript") X(As, "as") X(Ascii, "ascii") X(Back, "back") \
    X(Before, "before") X(Begin, "begin") X(Beginning, "beginning") X(Begins, "begins") \
    X(Boolean, "boolean") X(But, "but") X(By, "by") X(Case, "case") X(Character, "character") \
    X(Characters, "characters") X(Choose, "choose") X(Class, "class") X(Clipboard, "clipboard") \
    X(Close, "close") X(Come, "come") X(Comes, "comes") X(Considering, "considering") \
    X(Contain, "contain") X(Contained, "contained") X(Contains, "contains") \
    X(Contents, "contents") X(Copy, "copy") X(Count, "count") X(Current, "current") \
    X(Date, "date") X(Delay, "delay") X(Delimiters, "delimiters") X(Diacriticals, "diacriticals") \
    X(Disk, "disk") X(Display, "display") X(Div, "div") X(Do, "do") X(Does, "does") \
    X(Down, "down") X(Eighth, "eighth") X(Else, "else") X(End, "end") X(Ends, "ends") \
    X(Equal, "equal") X(Equals, "equals") X(Error, "error") X(Every, "every") X(Exit, "exit") \
    X(Expansion, "expansion") X(False, "false") X(Fifth, "fifth") X(File, "file") \
    X(First, "first") X(Folder, "folder") X(Form, "form") X(Fourth, "fourth") X(From, "from") \
    X(Front, "front") X(Get, "get") X(Given, "given") X(Global, "global") X(Greater, "greater") \
    X(Hyphens, "hyphens") X(Id, "id") X(If, "if") X(Ignoring, "ignoring") X(In, "in") \
    X(Info, "info") X(Integer, "integer") X(Is, "is") X(It, "it") X(Item, "item") \
    X(Items, "items") X(Its, "its") X(Last, "last") X(Launch, "launch") X(Length, "length") \
    X(Less, "less") X(Linefeed, "linefeed") X(List, "list") X(Load, "load") X(Local, "local") \
    X(Log, "log") X(Me, "me") X(Middle, "middle") X(Missing, "missing") X(Mod, "mod") \
    X(Mount, "mount") X(My, "my") X(Nearest, "nearest") X(Ninth, "ninth") X(Not, "not") \
    X(Number, "number") X(Numeric, "numeric") X(Of, "of") X(Offset, "offset") X(On, "on") \
    X(Open, "open") X(Or, "or") X(Paragraph, "paragraph") X(Paragraphs, "paragraphs") \
    X(Partial, "partial") X(Path, "path") X(Pi, "pi") X(Posix, "posix") X(Prop, "prop") \
    X(Property, "property") X(Punctuation, "punctuation") X(Quit, "quit") X(Quote, "quote") \
    X(Quoted, "quoted") X(Random, "random") X(Read, "read") X(Real, "real") X(Record, "record") \
    X(Repeat, "repeat") X(Responses, "responses") X(Rest, "rest") X(Result, "result") \
    X(Return, "return") X(Reverse, "reverse") X(Round, "round") X(Rounding, "rounding") \
    X(Run, "run") X(Say, "say") X(School, "school") X(Script, "script") X(Second, "second") \
    X(Seconds, "seconds") X(Set, "set") X(Seventh, "seventh") X(Sixth, "sixth") X(Some, "some") \
    X(Space, "space") X(Start, "start") X(Starts, "starts") X(Store, "store") X(String, "string") \
    X(Strings, "strings") X(System, "system") X(Tab, "tab") X(Taught, "taught") X(Tell, "tell") \
    X(Tenth, "tenth") X(Text, "text") X(Than, "than") X(The, "the") X(Then, "then") \
    X(Third, "third") X(Through, "through") X(Thru, "thru") X(Timeout, "timeout") \
    X(Times, "times") X(To, "to") X(Toward, "toward") X(Transaction, "transaction") \
    X(True, "true") X(Try, "try") X(Unicode, "unicode") X(Until, "until") X(Up, "up") \
    X(Value, "value") X(While, "while") X(White, "white") X(With, "with") X(Word, "word") \
    X(Words, "words") X(Write, "write") X(Zero, "zero") X(Beep, "beep") X(Activate, "activate")

// None comes first, so it is the zero value and the mark of an empty slot in the keyword table;
// keywords follow in list order.
enum class Kw : std::uint16_t {
    None,
#define QUILLON_AS_KW_ENUM(id, word) id,
    QUILLON_AS_KEYWORDS(QUILLON_AS_KW_ENUM)
#undef QUILLON_AS_KW_ENUM
    IsNt,     // isn't
    DoesNt,   // doesn't
};

// True for Kw::None and for words that may still serve as names.
bool isSoftKeyword(Kw kw);

// End is both the zero value and the token that closes every successful lex.
enum class Tok : std::uint8_t {
    End,
    Newline,
    Word,       // identifier or keyword (see kw)
    BarWord,    // |any name|
    Number,
    Ordinal,    // 1st, 2nd, 23rd, 4th
    String,
    Chevron,    // «class utf8»
    LParen,
    RParen,
    LBrace,
    RBrace,
    Comma,
    Colon,
    Amp,
    Plus,
    Minus,
    Star,
    Slash,
    Caret,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Possessive, // 's
};

// For Number, isInteger chooses between `integer` and `number`; an Ordinal always fills `integer`.
struct Token
{
    Tok type = Tok::End;
    Kw kw = Kw::None;
    bool isInteger = false;
    bool hasEscape = false;   // String: holds a backslash escape
    int pos = 0;              // UTF-16 offset of the token in the source
    int len = 0;
    int innerPos = 0;         // BarWord, String, Chevron: content without delimiters
    int innerLen = 0;
    std::int64_t integer = 0;
    double number = 0;
};

// Filled only when `failed` is set; pos and len are UTF-16 offsets of the part of the source at
// fault.
struct LexError
{
    bool failed = false;
    int number = 0;
    QString message;
    int pos = 0;
    int len = 0;
};

class CompileBudget;

// Splits the whole source into tokens; "the" is dropped, line continuations
// and comments are skipped, and line breaks inside brackets are ignored.
// Each token is charged to `budget`, which may stop the lexing (CompileStop).
std::vector<Token> lex(QStringView source, LexError &error, CompileBudget &budget);

} // namespace quillon::applescript
