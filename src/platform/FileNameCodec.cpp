/*
 * Converts between the bytes of Linux file names and program text so that any byte sequence
 * survives the round trip. Decoding turns valid UTF-8 into UTF-16 and each other byte into an
 * escape unit; encoding writes UTF-8 and turns each escape back into its byte. The predicates, the
 * display form and the URL helpers all walk lone surrogates the same way. pathForShownPath reads
 * directories to map a dialog's shown path back to real names.
 */
#include "platform/FileNameCodec.h"

#include "platform/Ascii.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace quillon {

namespace {

// An escape is kEscapeBase plus the byte. Only bytes 0x80 and up are ever escaped, so escapes lie
// in U+DC80 to U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

int utf8SequenceLength(const unsigned char *p, const unsigned char *end, char32_t &codePoint)
{
    const unsigned char c = *p;
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    int extra;
    char32_t cp, min;
    if ((c & 0xE0) == 0xC0)
        extra = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        extra = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        extra = 3, cp = c & 0x07, min = 0x10000;
    else
        return 0;
    // The sequence needs extra + 1 bytes; a lead byte whose continuation bytes would run past end
    // starts no sequence.
    if (end - p <= extra)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below min 0x80), code points past U+10FFFF (reachable
    // from lead bytes F5 to F7) and surrogates written in UTF-8 (ED A0 80 gives U+D800).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return extra + 1;
}


QString fileNameDecode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Each valid sequence of n bytes yields at most n units (four bytes give a surrogate pair),
    // and each other byte yields one unit. So bytes.size() units always suffice, and the text is
    // cut to n at the end.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    qsizetype n = 0;
    while (p < end) {
        if (*p < 0x80) {
            out[n++] = *p++;
            continue;
        }
        char32_t cp = 0;
        if (const int length = utf8SequenceLength(p, end, cp)) {
            if (cp >= 0x10000) {
                out[n++] = QChar::highSurrogate(cp);
                out[n++] = QChar::lowSurrogate(cp);
            } else {
                out[n++] = char16_t(cp);
            }
            p += length;
        } else {
            // Only the byte at p is escaped and the scan goes on from the next byte, so in E9 41
            // the E9 becomes U+DCE9 and the 41 still reads as 'A'.
            out[n++] = char16_t(kEscapeBase + *p++);
        }
    }
    text.truncate(n);
    return text;
}

QByteArray fileNameEncode(QStringView text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    // A single unit gives at most three bytes, and a surrogate pair gives four bytes for its two
    // units.
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0xD800 || unit > 0xDFFF) {
            appendUtf8(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (fileNameIsEscape(unit)) {
            // Example: U+DCE9 writes the single byte E9, which undoes the decode.
            out.append(char(unit - kEscapeBase));
        } else {
            appendUtf8(out, kReplacement);
        }
    }
    return out;
}

namespace {

// Calls `found(i)` for each unit of the text that is a lone surrogate.
template <typename Found>
void forEachLoneSurrogate(QStringView text, Found found)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0xD800 || unit > 0xDFFF)
            continue;
        // A valid pair is stepped over as one character; only an unpaired unit is reported.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else
            found(i);
    }
}

// Which lone surrogates a text holds: escapes, or units no byte stands for.
struct LoneUnits
{
    bool escapes = false;
    bool others = false;
};

LoneUnits loneUnitsOf(QStringView text)
{
    LoneUnits found;
    forEachLoneSurrogate(text, [&](qsizetype i) {
        (fileNameIsEscape(text[i].unicode()) ? found.escapes : found.others) = true;
    });
    return found;
}

} // namespace

bool fileNameHasEscapes(QStringView text)
{
    return loneUnitsOf(text).escapes;
}

bool fileNameIsFaithful(QStringView text)
{
    const LoneUnits found = loneUnitsOf(text);
    // Re-encoding is needed only when escapes are present. U+DCC3 U+DCA9 encode to C3 A9, which
    // decodes as 'é', so that text is not faithful.
    return !found.others && (!found.escapes || fileNameDecode(fileNameEncode(text)) == text);
}

QString fileNameForDisplay(const QString &text)
{
    QString shown;
    forEachLoneSurrogate(text, [&](qsizetype i) {
        // The copy is taken only at the first lone surrogate, so a text without any comes back as
        // it is.
        if (shown.isNull())
            shown = text;
        shown[i] = QChar(kReplacement);
    });
    return shown.isNull() ? text : shown;
}

QUrl fileUrlForPath(const QString &path)
{
    if (!fileNameHasEscapes(path))
        return QUrl::fromLocalFile(path);
    // Slashes stay literal and each escape becomes the percent-encoded byte it stands for; a
    // relative path gets "file:" with no authority.
    const QByteArray encoded = fileNameEncode(path).toPercentEncoding("/");
    return QUrl::fromEncoded(QByteArray(path.startsWith(u'/') ? "file://" : "file:") + encoded, QUrl::StrictMode);
}

QString pathOfFileUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return url.path();
    QString path = url.toLocalFile();
    // Bytes that are not UTF-8 come back from QUrl as U+FFFD; the URL still
    // holds them percent-encoded.
    if (!path.contains(QChar(kReplacement)) || !url.host().isEmpty())
        return path;
    // The fully encoded path still holds the original bytes, and fileNameDecode turns the ones
    // that are not UTF-8 into escapes. This runs only for a URL without a host whose decoded path
    // shows U+FFFD.
    return fileNameDecode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

std::optional<QString> pathForShownPath(const QString &shown, ShownNames names)
{
    if (!shown.contains(QChar(kReplacement)) || !shown.startsWith(u'/'))
        return shown;
    QString path;
    for (const QString &component : shown.split(u'/', Qt::SkipEmptyParts)) {
        // folder is the path built so far: the directory whose entries are searched for this
        // component.
        const QString folder = path.isEmpty() ? QStringLiteral("/") : path;
        path += u'/';
        if (!component.contains(QChar(kReplacement))) {
            path += component;
            continue;
        }
        if (names == ShownNames::ValidOnly) {
            struct stat st;
            // With ValidOnly, a component that exists as shown has a real U+FFFD in its name.
            if (::lstat(fileNameEncode(path + component).constData(), &st) == 0) {
                path += component;
                continue;
            }
        }
        QStringList matches;
        if (DIR *dir = ::opendir(fileNameEncode(folder).constData())) {
            while (const dirent *entry = ::readdir(dir)) {
                // QFile's decoding is the one the dialogs show names with.
                if (QFile::decodeName(entry->d_name) == component)
                    matches.append(fileNameDecode(entry->d_name));
            }
            ::closedir(dir);
        }
        if (matches.size() > 1)
            return std::nullopt;
        path += matches.isEmpty() ? component : matches.first();
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace quillon
