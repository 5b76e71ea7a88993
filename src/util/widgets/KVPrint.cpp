#include "util/widgets/KVPrint.h"

#include "platform/PathUtil.h"
#include "util/KVStringUtil.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVWindowUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>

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

bool KVPrint::drawPages(QTextDocument &document, QPainter &painter, const std::function<bool()> &newPage)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QSizeF size = document.pageSize();
    const int pages = qMax(1, document.pageCount());
    // Ink on paper, whatever the theme of the screen.
    const auto beginPage = [&painter, &size] {
        painter.save();
        painter.setPen(Qt::black);
        painter.setClipRect(QRectF(QPointF(0, 0), size));
    };
    // A page's painter state ends with it: newPage may begin the painter anew.
    const auto nextPage = [&] {
        painter.restore();
        if (!newPage())
            return false;
        beginPage();
        return true;
    };
    // Lines, not blocks, go on pages: a block that runs over a page break
    // would otherwise be drawn on both pages, clipped, and its text found
    // twice in the printed document. The layout moves a line that would
    // cross a break to the next page, so the page holding a line's middle
    // is the one it shows on.
    const auto pageOf = [&](qreal top, const QTextLine &line) {
        return int(std::floor((top + line.y() + line.height() / 2) / size.height()));
    };
    beginPage();
    int page = 0;
    bool started = true;
    for (QTextBlock block = document.begin(); started && block.isValid(); block = block.next()) {
        QTextLayout *lines = block.layout();
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; started && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int linePage = std::clamp(pageOf(origin.y(), line), page, pages - 1);
            for (; page < linePage && started; ++page)
                started = nextPage();
            if (started)
                line.draw(&painter, origin - QPointF(0, page * size.height()));
        }
        // A line drawn alone keeps its block's glyphs; a draw of the whole
        // layout lets go of them after it. This one meets none of the lines
        // (the layout's own clipped draw adds the line above the clip).
        lines->draw(&painter, QPointF(), {}, QRectF(0, lines->position().y() - 2, 1, 1));
    }
    // Pages the text leaves empty at the end still come out.
    for (; page < pages - 1 && started; ++page)
        started = nextPage();
    if (started)
        painter.restore();
    return started;
}

namespace {

QString printFailure(const QString &details)
{
    return QStringLiteral("The document could not be printed.\n") + details;
}

QString printerName(const QPrinter &printer)
{
    if (printer.outputFileName().isEmpty())
        return QStringLiteral("The printer \"%1\"").arg(printer.printerName());
    return QStringLiteral("The file \"%1\"").arg(path::lastPathComponent(printer.outputFileName()));
}

} // namespace

QString KVPrint::printAttributedString(const AttributedString &text, QPrinter &printer, const PageProgress &progress)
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
    // The layout counts in 64ths of a point; a page height it holds exactly
    // puts page n at n page heights, however many pages come before it.
    const QSizeF paint = printer.pageLayout().paintRect(QPageLayout::Point).size();
    document.setPageSize(QSizeF(paint.width(), std::floor(paint.height() * 64) / 64));
    fillDocument(document, text);
    const int pages = qMax(1, document.pageCount());

    QPainter painter;
    if (!painter.begin(&printer))
        return printFailure(printerName(printer) + QStringLiteral(" could not be opened."));
    const double scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    int page = 1;
    if (progress)
        progress(page, pages);
    const bool drawn = drawPages(document, painter, [&] {
        if (!printer.newPage())
            return false;
        ++page;
        if (progress)
            progress(page, pages);
        return true;
    });
    const bool ended = painter.end();
    if (!drawn) {
        return printFailure(QStringLiteral("%1 could not start page %2 of %3; the pages from there on are missing.")
                                .arg(printerName(printer))
                                .arg(page + 1)
                                .arg(pages));
    }
    if (!ended)
        return printFailure(printerName(printer) + QStringLiteral(" could not finish the document."));
    return {};
}

void KVPrint::printWithProgress(const AttributedString &text, QPrinter &printer)
{
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = KVWindowUtil::appWindow();
    QProgressDialog progress(QStringLiteral("Laying out the pages\u2026"), QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("KVPrintProgress"));
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress.show();
    // The windows the print dialog covered are drawn again, and the
    // progress shows, before the long layout holds the event loop.
    QElapsedTimer shown;
    shown.start();
    while (!(progress.windowHandle() && progress.windowHandle()->isExposed()) && shown.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString failure = printAttributedString(text, printer, [&progress](int page, int pages) {
        progress.setMaximum(pages);
        progress.setLabelText(QStringLiteral("Printing page %1 of %2\u2026").arg(page).arg(pages));
        // A modal progress window takes its events here.
        progress.setValue(page - 1);
    });
    // Hides the window and stops its own timer, which would show it again.
    progress.reset();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        KVAlert::showError(failure.section(u'\n', 0, 0), failure.section(u'\n', 1));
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
    printWithProgress(text, printer);
}

} // namespace quillon
