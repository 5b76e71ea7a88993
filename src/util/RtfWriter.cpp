/*
 * Turns attributed text into RTF bytes or into plain text. styleOf reduces each run's attributes
 * to a RunStyle. rtfFromAttributedString first collects every distinct family into the font table,
 * so each family's position there is its \f number. It then writes each run as its own brace group
 * that sets font, size and emphasis, with the text escaped by appendEscaped. A run with a link is
 * wrapped in a HYPERLINK field. The plain-text form only drops attachment characters.
 */
#include "util/RtfWriter.h"

#include "util/KVStringUtil.h"

#include <QFont>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace quillon {

namespace {

const QString kDefaultFamily = QStringLiteral("Helvetica");
constexpr double kDefaultPointSize = 12;

// The defaults stand for any run whose attributes carry no usable font.
struct RunStyle
{
    QString family = kDefaultFamily;
    double pointSize = kDefaultPointSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The link is held as encoded URL bytes; empty means the run has no link.
    QByteArray link;
};

RunStyle styleOf(const QVariantMap &attributes)
{
    RunStyle style;
    const QVariant font = attributes.value(kFontAttributeName);
    // Only a QFont value is read; any other type under the font key leaves the defaults. A font
    // sized in pixels has no point size and so keeps the 12-point default.
    if (font.metaType() == QMetaType::fromType<QFont>()) {
        const QFont f = font.value<QFont>();
        if (!f.family().isEmpty())
            style.family = f.family();
        if (f.pointSizeF() > 0)
            style.pointSize = f.pointSizeF();
        style.bold = f.bold();
        style.italic = f.italic();
        style.underline = f.underline();
    }
    // Any nonzero underline style counts as a single underline, even over a font without one.
    if (attributes.value(kUnderlineStyleAttributeName).toInt() != 0)
        style.underline = true;
    const QVariant link = attributes.value(kLinkAttributeName);
    // A QUrl is encoded as it is; any other valid value is parsed from its string form first.
    if (link.metaType() == QMetaType::fromType<QUrl>())
        style.link = link.toUrl().toEncoded();
    else if (link.isValid())
        style.link = QUrl(link.toString()).toEncoded();
    return style;
}

// A font name in the font table may not hold the table's own delimiters.
QByteArray fontTableName(const QString &family)
{
    QString name = family;
    // Characters outside Latin-1 come out of toLatin1 as '?'.
    name.remove(u';').remove(u'{').remove(u'}').remove(u'\\');
    return name.toLatin1();
}

void appendEscaped(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\n':
        // A line feed and U+2029 both end the paragraph; U+2028 only breaks the line inside it.
        case 0x2029: out += "\\par\n"; break;
        case 0x2028: out += "\\line "; break;
        case u'\t': out += "\\tab "; break;
        // A CR is dropped, so "\r\n" gives one \par and not two.
        case u'\r': break;
        case AttributedString::kAttachmentCharacter: break;
        default:
            // Any other control character has no RTF form and is dropped.
            if (u < 0x20)
                break;
            if (u < 0x80)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
}

} // namespace

QByteArray rtfFromAttributedString(const AttributedString &text)
{
    // The default family comes first, so it is \f0, which both \deff0 and the \pard\plain\f0 line
    // point to.
    QStringList families{kDefaultFamily};
    QList<RunStyle> styles;
    for (const AttributedString::Run &run : text.runs()) {
        styles.append(styleOf(run.attributes));
        if (!families.contains(styles.last().family))
            families.append(styles.last().family);
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < families.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + fontTableName(families[i]) + ";}";
    // \fs counts half-points, so the 12-point default is written as \fs24.
    out += "}\n\\pard\\plain\\f0\\fs" + QByteArray::number(qRound(kDefaultPointSize * 2)) + "\n";

    qsizetype position = 0;
    const QString &string = text.string();
    for (qsizetype i = 0; i < styles.size(); ++i) {
        const RunStyle &style = styles[i];
        // Runs are consecutive, so each part starts where the previous run's length ended.
        const QStringView part = QStringView(string).mid(position, text.runs()[i].length);
        position += text.runs()[i].length;
        QByteArray group = "{\\f" + QByteArray::number(families.indexOf(style.family)) + "\\fs"
                           + QByteArray::number(qRound(style.pointSize * 2));
        if (style.bold)
            group += "\\b";
        if (style.italic)
            group += "\\i";
        if (style.underline)
            group += "\\ul";
        QByteArray content;
        appendEscaped(content, part);
        // A run whose text escapes to nothing (only CRs, control characters or attachments) is
        // dropped together with its link.
        if (content.isEmpty())
            continue; // an attachment alone
        group += ' ' + content + '}';
        if (style.link.isEmpty()) {
            out += group;
        } else {
            QByteArray link = style.link;
            // These characters would close the quoted target or the field's groups, so they are
            // percent-escaped as well.
            link.replace('\\', "%5C").replace('"', "%22").replace('{', "%7B").replace('}', "%7D");
            // The instruction holds the target, and the result holds the visible, formatted group.
            out += "{\\field{\\*\\fldinst{HYPERLINK \"" + link + "\"}}{\\fldrslt" + group + "}}";
        }
    }
    // Closes the document group that the header opened.
    out += "}\n";
    return out;
}

// Everything except attachment characters is kept, CRs and control characters included.
QString plainTextFromAttributedString(const AttributedString &text)
{
    QString plain = text.string();
    plain.remove(QChar(AttributedString::kAttachmentCharacter));
    return plain;
}

} // namespace quillon
