#pragma once

#include "platform/AttributedString.h"

#include <QMarginsF>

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

    // The text as a document (fonts, bold, underline, links; no attachments).
    static void fillDocument(QTextDocument &document, const AttributedString &text);
};

} // namespace quillon
