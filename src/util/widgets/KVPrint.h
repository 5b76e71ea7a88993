#pragma once

#include "platform/AttributedString.h"

#include <QMarginsF>
#include <QTextCharFormat>

#include <functional>

class QPainter;
class QPrinter;
class QTextDocument;

namespace quillon {

// Prints attributed text with fixed margins and no page numbers.
class KVPrint
{
public:
    KVPrint() = delete;

    // Left, top, right, bottom, in points.
    static QMarginsF pageMargins() { return QMarginsF(10, 15, 10, 15); }

    // Runs the print dialog and prints the text; a cancel does nothing.
    static void printAttributedString(const AttributedString &text);

    // Sets the margins on the printer.
    static void preparePrinter(QPrinter &printer);
    // Prints the text on a prepared printer, page after page, inside the
    // printable area. False when the printer could not be started.
    static bool printAttributedString(const AttributedString &text, QPrinter &printer);

    // Draws a document laid out in pages of its page size, page after page,
    // each at the painter's origin; newPage starts each page after the
    // first, and a false answer stops the drawing.
    static void drawPages(QTextDocument &document, QPainter &painter, const std::function<bool()> &newPage);

    // Appends the text to the document (fonts, bold, underline, links; no
    // attachments) in one edit block, with linkStyle merged into each link.
    static void fillDocument(QTextDocument &document, const AttributedString &text,
                             const QTextCharFormat &linkStyle = {});
};

} // namespace quillon
