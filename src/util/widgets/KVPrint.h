#pragma once

#include "platform/AttributedString.h"

#include <QMarginsF>
#include <QString>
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

    // Told before each page is drawn: its number from 1, and the count.
    using PageProgress = std::function<void(int page, int pages)>;

    // Runs the print dialog and prints the text; a cancel does nothing.
    static void printAttributedString(const AttributedString &text);

    // Prints on a printer the print dialog accepted: the dialog is off the
    // screen first, then a modal window counts the pages under a busy
    // pointer. A failure is told to the user in an alert.
    static void printWithProgress(const AttributedString &text, QPrinter &printer);

    // Sets the margins on the printer.
    static void preparePrinter(QPrinter &printer);
    // Prints the text on a prepared printer, page after page, inside the
    // printable area. Returns an empty string on success, else the message
    // the user is shown (first line) and its details (after a line feed).
    static QString printAttributedString(const AttributedString &text, QPrinter &printer,
                                         const PageProgress &progress = {});

    // Draws a document laid out in pages of its page size, page after page,
    // each at the painter's origin. Each line is drawn once, on the page
    // that holds it. newPage starts each page after the first; a false
    // answer stops the drawing and is returned.
    static bool drawPages(QTextDocument &document, QPainter &painter, const std::function<bool()> &newPage);

    // Appends the text to the document (fonts, bold, underline, links; no
    // attachments) in one edit block, with linkStyle merged into each link.
    static void fillDocument(QTextDocument &document, const AttributedString &text,
                             const QTextCharFormat &linkStyle = {});
};

} // namespace quillon
