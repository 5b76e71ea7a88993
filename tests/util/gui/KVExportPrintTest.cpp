/*
 * Tests exporting and printing an attributed log. The export tests answer the save dialog, and any
 * alert after it, from queued callbacks, then check the proposed name, the filters and the format
 * written for each extension; the write tests call the path-taking functions directly, including
 * with folders whose names are not UTF-8. The print tests render to PDF, to images and to a
 * text-recording paint device, comparing margins, page splits, ink colour and page-by-page drawing
 * with what QTextDocument draws as a whole. A printer that refuses new pages checks the failure
 * messages and the progress window.
 */
#include "platform/FileNameCodec.h"
#include "util/KVStringUtil.h"
#include "util/widgets/KVExport.h"
#include "util/widgets/KVPrint.h"

#include "ModalAnswer.h"
#include "support/FileBytes.h"
#include "support/RemoveTreeBytes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>

#include <zlib.h>

using namespace quillon;
using quillon::testing::readBytes;
using quillon::testing::writeBytes;

namespace {

// A bold underlined heading, a plain line and a file link, enough to exercise styles, links and
// the plain-text output.
AttributedString sampleLog()
{
    AttributedString text = *KVStringUtil::boldUnderlineText("Renamed\n");
    text.append("a.txt -> b.txt\n");
    text.append(*KVStringUtil::textWithFileLink("/tmp/b.txt", "/tmp/b.txt"));
    return text;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first stream of the PDF, inflated when it is compressed.
QByteArray firstStream(const QByteArray &pdf)
{
    // The + 7 skips "stream\n"; when that is absent indexOf gives -1, start becomes 6, and the
    // start < 7 test catches it.
    const qsizetype start = pdf.indexOf("stream\n") + 7;
    const qsizetype end = pdf.indexOf("endstream", start);
    if (start < 7 || end < 0)
        return {};
    const QByteArray raw = pdf.mid(start, end - start);
    // The output buffer is fixed at 1 MiB; when inflating fails, as for data that is not zlib or
    // does not fit, the raw bytes are returned, so an uncompressed stream can still be searched.
    QByteArray out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size())) != Z_OK)
        return raw;
    // uncompress has set size to the inflated length.
    out.truncate(qsizetype(size));
    return out;
}

struct ExportCase
{
    const char *name;
    bool allowPlain;
    const char *chosen;
    const char *startsWith; // null: nothing is written and an alert tells why
};

class ExportTest : public ::testing::TestWithParam<ExportCase>
{
};

} // namespace

TEST_P(ExportTest, WritesTheFormatTheExtensionNames)
{
    const ExportCase &c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.path() + "/" + c.chosen;
    QString proposed;
    QStringList filters;
    QString alertText, alertDetails;
    // The save dialog is answered from a callback; when an alert is expected, its answer is set up
    // from inside this one, so it is waiting before the dialog is accepted and the export raises
    // the alert.
    answerNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        filters = dialog->nameFilters();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly)); // folders may be created
        if (!c.startsWith) {
            answerNextModal([&](QWidget *alert) {
                auto *box = qobject_cast<QMessageBox *>(alert);
                ASSERT_NE(box, nullptr);
                alertText = box->text();
                alertDetails = box->informativeText();
                box->buttons().first()->click();
            });
        }
        // A name in another folder may not reach the name field while the
        // dialog is still reading folders: type it there as the user would.
        dialog->selectFile(target);
        if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
            name->setText(QFileInfo(target).fileName());
        // The dialog must hold the whole target path, folder included, before it is accepted.
        EXPECT_EQ(dialog->selectedFiles().value(0), target);
        // accept is public in QDialog, so calling it through the base is allowed; the call is
        // still virtual.
        static_cast<QDialog *>(dialog)->accept();
    });
    KVExport::exportAttributedString(sampleLog(), c.allowPlain, "Log");

    // The proposed name is "Quillon - Log ", a two-digit day, a month word, a four-digit year and
    // a time with dashes, then ".rtf".
    EXPECT_TRUE(QRegularExpression(R"(^Quillon - Log \d\d \S+ \d{4} \d\d-\d\d-\d\d\.rtf$)").match(proposed).hasMatch())
        << proposed.toStdString();
    // One filter for RTF, plus one for plain text when that is allowed.
    EXPECT_EQ(filters.size(), c.allowPlain ? 2 : 1);
    if (c.startsWith) {
        EXPECT_TRUE(readFile(target).startsWith(c.startsWith)) << readFile(target).left(40).constData();
        EXPECT_TRUE(alertText.isEmpty());
    } else {
        // A refused choice leaves no file and names the expected extension in the alert's details.
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(alertText, "The file could not be exported.");
        EXPECT_TRUE(alertDetails.contains(".rtf")) << alertDetails.toStdString();
    }
}

// The extension picks the format without regard to case; .txt is refused when plain text is not
// allowed, and .doc is refused even when it is.
INSTANTIATE_TEST_SUITE_P(Cases, ExportTest, ::testing::Values(
    ExportCase{"rtf", true, "log.rtf", "{\\rtf1"},
    ExportCase{"rtfInCapitals", true, "log.RTF", "{\\rtf1"},
    ExportCase{"plain", true, "log.txt", "Renamed\na.txt -> b.txt\n/tmp/b.txt"},
    ExportCase{"plainNotAllowed", false, "log.txt", nullptr},
    ExportCase{"otherExtension", true, "log.doc", nullptr}),
    [](const ::testing::TestParamInfo<ExportCase> &info) { return std::string(info.param.name); });

TEST(ExportWriteTest, FailedWriteGivesAMessageAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // A missing parent folder fails: the message is the fixed line, then the file name, a colon
    // and the reason.
    const QString failure = KVExport::writeAttributedString(sampleLog(), dir.path() + "/missing/log.rtf", true);
    EXPECT_TRUE(failure.startsWith("The file could not be exported.\nlog.rtf: ")) << failure.toStdString();

    QFile old(dir.path() + "/log.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // An empty string means success; the existing file is overwritten with the new text.
    EXPECT_EQ(KVExport::writeAttributedString(sampleLog(), dir.path() + "/log.txt", true), "");
    EXPECT_TRUE(readFile(dir.path() + "/log.txt").startsWith("Renamed"));
    EXPECT_EQ(KVExport::allowedFileTypes(false), QStringList{"rtf"});
    EXPECT_EQ(KVExport::allowedFileTypes(true), QStringList({"rtf", "txt"}));
}

// A folder whose name is not UTF-8: the export reaches it by its bytes and
// never writes into the valid folder that shows alike.
TEST(ExportWriteTest, WritesIntoAFolderWhoseNameIsNotUtf8)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The second folder's valid UTF-8 name shows like the first one's stray byte, so under x two
    // folders look alike; y gets no such twin.
    ASSERT_EQ(::mkdir((base + "/x\xfe").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/x\xef\xbf\xbd").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/y\xfe").constData(), 0755), 0);
    writeBytes(base + "/x\xef\xbf\xbd/log.rtf", "twin's");

    // From code: the path's escapes name the folder.
    EXPECT_EQ(KVExport::writeAttributedString(sampleLog(), fileNameDecode(base + "/x\xfe/log.rtf"), true), "");
    EXPECT_TRUE(readBytes(base + "/x\xfe/log.rtf").startsWith("{\\rtf1"));
    EXPECT_EQ(readBytes(base + "/x\xef\xbf\xbd/log.rtf"), "twin's");
    // Text that no bytes spell ("é" as two escapes) is refused.
    const QString spelled = dir.path() + "/caf" + QChar(0xDCC3) + QChar(0xDCA9) + ".txt";
    EXPECT_TRUE(KVExport::writeAttributedString(sampleLog(), spelled, true).contains("not valid UTF-8"));
    EXPECT_EQ(readBytes(base + "/caf\xc3\xa9.txt"), "<none>");

    // From a dialog that shows stray bytes as U+FFFD: the one folder that
    // shows as chosen is found by its bytes.
    EXPECT_EQ(KVExport::writeToChosenPath(sampleLog(), QFile::decodeName(base + "/y\xfe/log.txt"), true), "");
    EXPECT_TRUE(readBytes(base + "/y\xfe/log.txt").startsWith("Renamed\n"));
    EXPECT_EQ(readBytes(base + "/y\xef\xbf\xbd/log.txt"), "<none>");
    // Two folders show alike: which one was meant is not known, so neither is written.
    const QString refused = KVExport::writeToChosenPath(sampleLog(), QFile::decodeName(base + "/x\xfe/other.rtf"), true);
    EXPECT_TRUE(refused.startsWith("The file could not be exported.\n")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("not valid UTF-8")) << refused.toStdString();
    EXPECT_EQ(readBytes(base + "/x\xfe/other.rtf"), "<none>");
    EXPECT_EQ(readBytes(base + "/x\xef\xbf\xbd/other.rtf"), "<none>");
    // The tree is removed by its raw bytes before the temporary folder is released.
    quillon::testing::removeTreeContentsByBytes(dir.path());
}

TEST(PrintTest, PrintsToPdfInsideTheMargins)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/log.pdf");
    // Margins come from preparePrinter in points: 10 at left and right, 15 at top and bottom,
    // checked below also as the gaps between the paper and paintable rectangles.
    KVPrint::preparePrinter(printer);

    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
    EXPECT_DOUBLE_EQ(margins.left(), 10);
    EXPECT_DOUBLE_EQ(margins.right(), 10);
    EXPECT_DOUBLE_EQ(margins.top(), 15);
    EXPECT_DOUBLE_EQ(margins.bottom(), 15);
    const QRectF paper = printer.paperRect(QPrinter::Point);
    const QRectF paint = printer.pageRect(QPrinter::Point);
    EXPECT_NEAR(paint.left() - paper.left(), 10, 0.01);
    EXPECT_NEAR(paint.top() - paper.top(), 15, 0.01);
    EXPECT_NEAR(paper.right() - paint.right(), 10, 0.01);
    EXPECT_NEAR(paper.bottom() - paint.bottom(), 15, 0.01);

    AttributedString text = sampleLog();
    // 150 more lines make the log run past one page.
    for (int i = 0; i < 150; ++i)
        text.append(QString("\nline %1").arg(i));
    ASSERT_EQ(KVPrint::printAttributedString(text, printer), "");
    const QByteArray pdf = readFile(dir.path() + "/log.pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // A page object is "/Type /Page" followed by a newline, return, slash or space; the /Pages
    // tree node has 's' next and is not counted.
    const int pages = int(pdf.count("/Type /Page\n")) + int(pdf.count("/Type /Page\r")) + int(pdf.count("/Type /Page/"))
                      + int(pdf.count("/Type /Page "));
    EXPECT_GE(pages, 2) << pdf.left(2000).constData();

    // The first page's content is placed at the left and top margins.
    const QRegularExpressionMatch box = QRegularExpression(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])").match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    const QByteArray content = firstStream(pdf);
    // The last two numbers of the first cm operator are the content's x and y offsets; PDF's
    // origin is at the bottom left, so the top margin is the media height minus y.
    const QRegularExpressionMatch cm = QRegularExpression(R"(([-\d.]+) 0 0 ([-\d.]+) ([-\d.]+) ([-\d.]+) cm)").match(QString::fromLatin1(content));
    ASSERT_TRUE(cm.hasMatch()) << content.left(200).constData();
    EXPECT_NEAR(cm.captured(3).toDouble(), 10, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble() - cm.captured(4).toDouble(), 15, 0.5);
}

namespace {

// Restores the application's palette when it goes.
struct PaletteScope
{
    explicit PaletteScope(const QPalette &palette) : saved(QGuiApplication::palette())
    {
        QGuiApplication::setPalette(palette);
    }
    ~PaletteScope() { QGuiApplication::setPalette(saved); }
    QPalette saved;
};

// Plain white RGB32 pages, so pixel comparison sees only what was drawn.
QImage blankPage(const QSizeF &size)
{
    QImage page(size.toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

} // namespace

// The pages drawn in one walk over the blocks are those the whole document
// draws clipped to each page, a line wrapped across a page break included.
TEST(PrintTest, EachPageShowsWhatTheWholeDocumentShowsThere)
{
    QPalette ink;
    // Sets the text colour for both renderings, so they draw the same ink.
    ink.setColor(QPalette::Text, Qt::black);
    PaletteScope scope(ink);

    AttributedString text = sampleLog();
    for (int i = 0; i < 40; ++i)
        text.append(QString("\nline %1 ").arg(i).repeated(i == 17 ? 30 : 1));
    QTextDocument document;
    document.setPageSize(QSizeF(300, 200));
    KVPrint::fillDocument(document, text);
    const int pages = document.pageCount();
    ASSERT_GE(pages, 4);

    QList<QImage> drawn{blankPage(document.pageSize())};
    QPainter painter(&drawn.last());
    // At each page break the callback ends the painter, adds a fresh blank page and begins
    // painting on it; its result tells drawPages whether painting can go on.
    KVPrint::drawPages(document, painter, [&] {
        painter.end();
        drawn.append(blankPage(document.pageSize()));
        return painter.begin(&drawn.last());
    });
    painter.end();
    // Exactly one image for each page of the layout.
    ASSERT_EQ(drawn.size(), pages);

    for (int i = 0; i < pages; ++i) {
        QImage whole = blankPage(document.pageSize());
        QPainter p(&whole);
        // Page i is the band of the whole document from y = i*200 to (i+1)*200, e.g. page 2 is 400
        // to 600, shifted up to the image's top.
        const QRectF clip(0, i * 200, 300, 200);
        p.translate(0, -clip.top());
        document.drawContents(&p, clip);
        p.end();
        EXPECT_EQ(drawn[i], whole) << "page " << i;
    }
}

// Paper is white in any theme: a dark palette's light text colour stays on
// the screen.
TEST(PrintTest, PrintsDarkInkUnderADarkPalette)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, Qt::white);
    PaletteScope scope(dark);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/log.pdf");
    KVPrint::preparePrinter(printer);
    ASSERT_EQ(KVPrint::printAttributedString(AttributedString("plain words\n"), printer), "");
    const QByteArray content = firstStream(readFile(dir.path() + "/log.pdf"));
    // In PDF content scn sets the fill colour: 1 1 1 is white, 0 0 0 is black.
    EXPECT_FALSE(content.contains("1 1 1 scn")) << content.constData();
    EXPECT_TRUE(content.contains("0 0 0 scn")) << content.constData();
}

namespace {

// Keeps the text drawn on it, page by page, with where each piece lands.
class TextRecorder : public QPaintDevice
{
public:
    struct Piece
    {
        int page;
        QString text;
        QPointF at; // baseline start, in device coordinates
    };

    // The engine keeps a pointer back to this device so it can append pieces to it.
    explicit TextRecorder(const QSize &size) : size_(size), engine_(this) {}

    // The engine member is mutable, so this const method can hand out a writable pointer to it.
    QPaintEngine *paintEngine() const override { return &engine_; }

    int page = 0;
    QList<Piece> pieces;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // At 72 dpi on every axis, painting is not scaled by resolution.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The point is mapped through the painter's whole transform, so each piece's baseline
            // start is in device coordinates after any translation drawPages applies.
            device_->pieces.append({device_->page, item.text(), painter()->combinedTransform().map(p)});
        }
        // User marks the engine as none of Qt's built-in engine types.
        Type type() const override { return User; }

    private:
        TextRecorder *device_;
    };

    QSize size_;
    mutable Engine engine_;
};

QString withoutSpaces(QString text)
{
    // Whitespace is removed so that only the non-space characters and their order are compared.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

// A block that runs over a page break has each of its lines on one page:
// read page after page, the text drawn is the document's text once, and
// every piece lands inside its page.
TEST(PrintTest, EachLineIsDrawnOnExactlyOnePage)
{
    AttributedString text = sampleLog();
    for (int i = 0; i < 60; ++i)
        text.append(QString("\nline %1 ").arg(i).repeated(i % 7 == 3 ? 30 : 1));
    QTextDocument document;
    const QSizeF page(300, 200);
    // As printed: no margin, so a line moved past a break starts right on it.
    document.setDocumentMargin(0);
    document.setPageSize(page);
    KVPrint::fillDocument(document, text);
    int straddling = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = document.documentLayout()->blockBoundingRect(block);
        // A block straddles a break when its top and bottom fall in different page bands, e.g. top
        // 190 and bottom 230 give bands 0 and 1.
        straddling += int(bounds.top() / page.height()) != int(bounds.bottom() / page.height());
    }
    ASSERT_GE(straddling, 2);

    TextRecorder recorder(page.toSize());
    QPainter painter(&recorder);
    // The callback only counts page breaks, so recorder.page is the page on which each later piece
    // is recorded.
    EXPECT_TRUE(KVPrint::drawPages(document, painter, [&] {
        ++recorder.page;
        return true;
    }));
    painter.end();

    // The first page needs no break, so breaks plus one is the page count.
    EXPECT_EQ(recorder.page + 1, document.pageCount());
    QString drawn;
    for (const TextRecorder::Piece &piece : recorder.pieces) {
        drawn += piece.text;
        // Each baseline has to lie within its own page's height.
        EXPECT_GT(piece.at.y(), 0) << "page " << piece.page << ": " << piece.text.toStdString();
        EXPECT_LE(piece.at.y(), page.height()) << "page " << piece.page << ": " << piece.text.toStdString();
    }
    EXPECT_EQ(withoutSpaces(drawn), withoutSpaces(document.toPlainText()));
}

namespace {

// A PDF printer that starts `pagesLeft` more pages, then refuses; it notes
// what the screen shows at each page it is asked for.
class RefusingPrinter : public QPrinter
{
public:
    explicit RefusingPrinter(const QString &path, int pagesLeft) : QPrinter(HighResolution), pagesLeft(pagesLeft)
    {
        setOutputFormat(PdfFormat);
        setOutputFileName(path);
        KVPrint::preparePrinter(*this);
    }

    // Records the progress window's visibility, value and maximum, and whether the wait cursor is
    // set, before deciding whether the page may start.
    bool newPage() override
    {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        const QCursor *cursor = QApplication::overrideCursor();
        seen.append({progress && progress->isVisible() && progress->windowHandle()->isExposed(),
                     progress ? progress->value() : -1, progress ? progress->maximum() : -1,
                     cursor && cursor->shape() == Qt::WaitCursor});
        // pagesLeft-- > 0 lets exactly that many calls start a page: with 1, the first call (page
        // 2) starts and the second (page 3) is refused.
        return pagesLeft-- > 0 && QPrinter::newPage();
    }

    struct Seen
    {
        bool progressShown;
        int value;
        int maximum;
        bool busy;
    };
    int pagesLeft;
    QList<Seen> seen;
};

AttributedString pagesOfLines(int lines)
{
    AttributedString text = sampleLog();
    for (int i = 0; i < lines; ++i)
        text.append(QString("\nline %1").arg(i));
    return text;
}

// Answers the next alert, past the progress window that comes first.
void answerNextAlert(quillon::testing::SeenAlert &seen, int attempts = 3000)
{
    // Polls every 10 ms, up to 3000 tries (about 30 seconds), until an exposed message box is the
    // active modal window; the progress window is modal too but is no message box, so it is passed
    // over.
    QTimer::singleShot(10, qApp, [&seen, attempts] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Pressed from the alert's own loop, once it runs.
        if (box && box->windowHandle() && box->windowHandle()->isExposed()) {
            seen = quillon::testing::readAlert(box);
            // The click is queued, so it runs from the alert's own event loop after this timer
            // slot returns.
            QMetaObject::invokeMethod(box->buttons().first(), &QAbstractButton::click, Qt::QueuedConnection);
        } else if (attempts > 0) {
            answerNextAlert(seen, attempts - 1);
        }
    });
}

} // namespace

// The pages after one the printer cannot start are missing: the user is
// told so, where the printing used to end as if all went well.
TEST(PrintTest, APageThePrinterCannotStartIsReported)
{
    QTemporaryDir dir;
    RefusingPrinter printer(dir.path() + "/log.pdf", 1);
    const QString failure = KVPrint::printAttributedString(pagesOfLines(300), printer);
    // With one page granted, the refused call is for page 3; the total page count is matched as
    // any number.
    EXPECT_TRUE(QRegularExpression(R"(^The document could not be printed.\nThe file "log.pdf" could not start page 3 of \d+; )"
                                   R"(the pages from there on are missing.$)")
                    .match(failure)
                    .hasMatch())
        << failure.toStdString();
    // One call that started a page and one that was refused.
    EXPECT_EQ(printer.seen.size(), 2);

    quillon::testing::SeenAlert alert;
    answerNextAlert(alert);
    // With no pages granted, page 2 is the first one refused.
    RefusingPrinter again(dir.path() + "/again.pdf", 0);
    KVPrint::printWithProgress(pagesOfLines(300), again);
    EXPECT_TRUE(alert.shown);
    EXPECT_EQ(alert.icon, QMessageBox::Warning);
    EXPECT_EQ(alert.text, "The document could not be printed.");
    EXPECT_TRUE(alert.informative.contains("could not start page 2 of ")) << alert.informative.toStdString();


    // The output folder does not exist, so the failure is that the file could not be opened.
    RefusingPrinter nowhere(dir.path() + "/missing/log.pdf", 10);
    EXPECT_EQ(KVPrint::printAttributedString(pagesOfLines(10), nowhere),
              "The document could not be printed.\nThe file \"log.pdf\" could not be opened.");
}

// While the pages are drawn a modal window counts them under a busy
// pointer; both are gone when the printing ends.
TEST(PrintTest, PrintingShowsItsProgressUnderABusyPointer)
{
    QTemporaryDir dir;
    // 1000 pages are more than this text needs, so the printer never refuses.
    RefusingPrinter printer(dir.path() + "/log.pdf", 1000);
    KVPrint::printWithProgress(pagesOfLines(300), printer);

    ASSERT_GE(printer.seen.size(), 3);
    for (int i = 0; i < printer.seen.size(); ++i) {
        const RefusingPrinter::Seen &seen = printer.seen[i];
        EXPECT_TRUE(seen.progressShown) << "page " << i + 2;
        // When page i + 2 starts, the value is i, and the maximum is the call count plus one, the
        // total page count.
        EXPECT_EQ(seen.value, i) << "page " << i + 2;
        EXPECT_EQ(seen.maximum, printer.seen.size() + 1);
        EXPECT_TRUE(seen.busy) << "page " << i + 2;
    }
    // Once printing returns, the override cursor and the progress window are both gone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(readFile(dir.path() + "/log.pdf").startsWith("%PDF"));
}
