#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// Linux names are bytes; the program keeps them as text. Valid UTF-8 decodes
// as usual; each byte of a sequence that is not valid UTF-8 becomes a lone
// low surrogate, U+DC80 plus the byte (an "escape"). Valid UTF-8 never yields
// a lone surrogate, so encoding gives back exactly the bytes decoded. Every
// path that reaches a system call goes through these, never QFile's codec,
// which turns an escape into U+FFFD and so names another file.
namespace quillon {

// Whether a unit is an escape, standing for the byte (unit - U+DC00).
constexpr bool fileNameIsEscape(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at p (before end), 0 when none starts
// there; its code point goes to codePoint.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end, char32_t &codePoint);

// Text of a name or path read from the system.
QString fileNameDecode(QByteArrayView bytes);

// Bytes for a system call. Exact for every text that fileNameDecode yields.
// A unit that no byte stands for (a lone surrogate that is no escape) becomes
// the bytes of U+FFFD: callers that move or write files check
// fileNameIsFaithful() first.
QByteArray fileNameEncode(QStringView text);

// Whether fileNameEncode(text) decodes back to text, so that the bytes name
// what the text says. False for a lone surrogate that is no escape, and for
// escapes that together spell valid UTF-8 (their bytes would read back as
// another character).
bool fileNameIsFaithful(QStringView text);

// Whether the text holds an escape, that is, stands for bytes that are not
// valid UTF-8.
bool fileNameHasEscapes(QStringView text);

// The text for people to read: every escape, and any other lone surrogate,
// shown as U+FFFD. Never use the result as a path.
QString fileNameForDisplay(const QString &text);

// The file URL of a local path, escapes carried as percent-encoded bytes.
QUrl fileUrlForPath(const QString &path);
// The local path of a file URL, percent-encoded bytes that are not UTF-8
// decoded as escapes; for any other URL its path.
QString pathOfFileUrl(const QUrl &url);

// Which names a file dialog lists.
enum class ShownNames {
    // Qt's own dialogs leave out every name that is not UTF-8, so a U+FFFD
    // in a path they give back is a real one.
    ValidOnly,
    // Other dialogs list every name, showing one that is not UTF-8 with
    // U+FFFD in place of its stray bytes.
    All,
};

// The path that a path shown by a file dialog stands for. Each component
// holding U+FFFD is looked up among the entries of its folder that show
// alike: with ValidOnly, one that exists as shown is taken as it is. Absent
// when two entries could be the one picked; a component that matches
// nothing stays as it is.
std::optional<QString> pathForShownPath(const QString &shown, ShownNames names);

} // namespace quillon
