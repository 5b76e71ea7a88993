#include "util/widgets/KVPrint.h"

#include "util/KVStringUtil.h"
#include "util/widgets/KVWindowUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace quillon {

void KVPrint::preparePrinter(QPrinter &printer)
{
    printer.setFullPage(false);
    printer.setPageMargins(pageMargins(), QPageLayout::Point);
}

void KVPrint::fillDocument(QTextDocument &document, const AttributedString &text)
{
    QFont base(QStringLiteral("Helvetica"));
    base.setPointSizeF(12);
    document.setDefaultFont(base);
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    qsizetype position = 0;
    for (const AttributedString::Run &run : text.runs()) {
        QString part = text.string().mid(position, run.length);
        position += run.length;
        part.remove(QChar(AttributedString::kAttachmentCharacter));
        if (part.isEmpty())
            continue;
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
        }
        cursor.insertText(part, format);
    }
}

bool KVPrint::printAttributedString(const AttributedString &text, QPrinter &printer)
{
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    fillDocument(document, text);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    document.setPageSize(page.size());

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int pages = qMax(1, document.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        document.drawContents(&painter, clip);
        painter.restore();
    }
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
    printAttributedString(text, printer);
}

} // namespace quillon
