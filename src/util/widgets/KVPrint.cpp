#include "util/widgets/KVPrint.h"

#include "util/KVStringUtil.h"
#include "util/widgets/KVWindowUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

namespace quillon {

void KVPrint::preparePrinter(QPrinter &printer)
{
    printer.setFullPage(false);
    printer.setPageMargins(pageMargins(), QPageLayout::Point);
}

void KVPrint::fillDocument(QTextDocument &document, const AttributedString &text, const QTextCharFormat &linkStyle)
{
    QFont base(QStringLiteral("Helvetica"));
    base.setPointSizeF(12);
    document.setDefaultFont(base);
    // One edit block: the document is laid out once, not once per run.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextCharFormat plain;
    plain.setFont(base);
    qsizetype position = 0;
    for (const AttributedString::Run &run : text.runs()) {
        QString part = text.string().mid(position, run.length);
        position += run.length;
        part.remove(QChar(AttributedString::kAttachmentCharacter));
        if (part.isEmpty())
            continue;
        if (run.attributes.isEmpty()) {
            cursor.insertText(part, plain);
            continue;
        }
        QTextCharFormat format;
        const QVariant font = run.attributes.value(kFontAttributeName);
        if (font.metaType() == QMetaType::fromType<QFont>())
            format.setFont(font.value<QFont>());
        else
            format.setFont(base);
        if (run.attributes.value(kUnderlineStyleAttributeName).toInt() != 0)
            format.setFontUnderline(true);
        const QVariant link = run.attributes.value(kLinkAttributeName);
        if (link.isValid()) {
            format.setAnchor(true);
            format.setAnchorHref(link.metaType() == QMetaType::fromType<QUrl>() ? QString::fromUtf8(link.toUrl().toEncoded())
                                                                                : link.toString());
            format.merge(linkStyle);
        }
        cursor.insertText(part, format);
    }
    cursor.endEditBlock();
}

void KVPrint::drawPages(QTextDocument &document, QPainter &painter, const std::function<bool()> &newPage)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QSizeF page = document.pageSize();
    const int pages = qMax(1, document.pageCount());
    // Blocks come in page order: one walk over them serves every page, where
    // drawing the whole document clipped to each page would pass over every
    // block before it again.
    QTextBlock first = document.begin();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !newPage())
            return;
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        while (first.isValid() && layout->blockBoundingRect(first).bottom() <= clip.top())
            first = first.next();
        painter.save();
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        // Ink on paper, whatever the theme of the screen.
        painter.setPen(Qt::black);
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            const QRectF bounds = layout->blockBoundingRect(block);
            if (bounds.top() >= clip.bottom())
                break;
            QTextLayout *lines = block.layout();
            lines->draw(&painter, bounds.topLeft() - lines->position(), {}, clip);
        }
        painter.restore();
    }
}

bool KVPrint::printAttributedString(const AttributedString &text, QPrinter &printer)
{
    // Laid out in points with design metrics, then scaled to the printer:
    // at a printer's resolution a long text would run past the coordinates
    // a layout can hold.
    QImage points(1, 1, QImage::Format_RGB32);
    points.setDotsPerMeterX(qRound(72 / 0.0254));
    points.setDotsPerMeterY(qRound(72 / 0.0254));
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&points);
    document.setUseDesignMetrics(true);
    document.setDocumentMargin(0);
    // The page size comes first: the text is then laid out once, in pages.
    document.setPageSize(printer.pageLayout().paintRect(QPageLayout::Point).size());
    fillDocument(document, text);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    drawPages(document, painter, [&printer] { return printer.newPage(); });
    return painter.end();
}

void KVPrint::printAttributedString(const AttributedString &text)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, KVWindowUtil::appWindow());
    dialog.setObjectName(QStringLiteral("KVPrintDialog"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A long log takes seconds to lay out and draw.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printAttributedString(text, printer);
    QApplication::restoreOverrideCursor();
}

} // namespace quillon
