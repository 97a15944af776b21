#include "plot/ViewFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamReader>

#include "io/AtomicFile.h"
#include "scene/ViewJson.h"

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureBytes = 8;
constexpr char kPdfSignature[] = "%PDF-";
// The view in a PDF's XMP packet: an element of a namespace of its own.
constexpr char kXmpNamespace[] = "urn:kestrov:view:1";
const QByteArray kXmpOpen = QByteArrayLiteral("<kestrov:view>");
const QByteArray kXmpClose = QByteArrayLiteral("</kestrov:view>");
// An SVG's metadata comes right after its opening tag; a document whose first elements hold none
// carries no view.
constexpr int kSvgLookElements = 16;
// The first bytes of a file, which tell what it is.
constexpr qint64 kHeadBytes = 4096;
// PDFs are searched a block at a time.
constexpr qint64 kBlockBytes = 1 << 20;

QByteArray escapedXml(QByteArrayView text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// What the view's text in a picture says: a picture whose text is no view carries none.
ViewError pictureText(const QString& text, SavedView& out)
{
    if (text.isEmpty())
        return ViewError(ViewError::PictureWithoutView);
    const ViewError read = viewFromJson(text.toUtf8(), out);
    switch (read.code()) {
    case ViewError::NotAView:
        return ViewError(ViewError::PictureWithoutView);
    case ViewError::Binary:
        return ViewError(ViewError::Malformed, QString::fromLatin1(kestrov::kPictureViewKey));
    default:
        return read;
    }
}

ViewError fromPng(QIODevice& device, SavedView& out)
{
    // Only the chunks before the pixels are read: the text is written there.
    QImageReader reader(&device, "png");
    return pictureText(reader.text(QString::fromLatin1(kestrov::kPictureViewKey)), out);
}

// The element that holds the view in a PDF's XMP packet, read a block at a time.
ViewError fromPdf(QIODevice& device, SavedView& out)
{
    QByteArray seen;
    qsizetype open = -1;
    while (open < 0) {
        const QByteArray block = device.read(kBlockBytes);
        if (block.isEmpty())
            return ViewError(ViewError::PictureWithoutView);
        // Keep the end of the last block, where the start of the element may begin.
        seen = seen.right(kXmpOpen.size() - 1) + block;
        open = seen.indexOf(kXmpOpen);
    }
    QByteArray element = seen.mid(open);
    while (element.indexOf(kXmpClose) < 0) {
        if (element.size() > kestrov::kMaxViewBytes)
            return ViewError(ViewError::TooLarge);
        const QByteArray block = device.read(kBlockBytes);
        if (block.isEmpty())
            return ViewError(ViewError::Truncated);
        element += block;
    }
    element.truncate(element.indexOf(kXmpClose) + kXmpClose.size());
    // The element's text unescaped, in the namespace that the packet declares.
    QXmlStreamReader xml(QByteArrayLiteral("<x xmlns:kestrov=\"") + kXmpNamespace + "\">" + element + "</x>");
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("view"))
            return pictureText(xml.readElementText(), out);
    }
    return ViewError(ViewError::Malformed, QString::fromLatin1(kestrov::kPictureViewKey));
}

// An SVG's metadata element of the view; NotAView for XML that is no SVG.
ViewError fromXml(QByteArrayView bytes, SavedView& out)
{
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), bytes.size()));
    int elements = 0;
    while (!xml.atEnd() && elements <= kSvgLookElements) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (++elements == 1 && xml.name() != QLatin1String("svg"))
            return ViewError(ViewError::NotAView);
        if (xml.name() == QLatin1String("metadata")
            && xml.attributes().value(QLatin1String("id")) == QLatin1String(kestrov::kPictureViewKey))
            return pictureText(xml.readElementText(), out);
    }
    return ViewError(elements > 0 ? ViewError::PictureWithoutView : ViewError::NotAView);
}

QByteArrayView withoutLeadingSpace(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
        ++i;
    return bytes.sliced(i);
}

} // namespace

ViewError readViewBytes(QByteArrayView bytes, SavedView& out)
{
    out = SavedView();
    QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    if (bytes.startsWith(QByteArrayView(kPngSignature, kPngSignatureBytes)))
        return fromPng(buffer, out);
    if (bytes.startsWith(kPdfSignature))
        return fromPdf(buffer, out);
    if (withoutLeadingSpace(bytes).startsWith('<'))
        return fromXml(bytes, out);
    return viewFromJson(bytes, out);
}

ViewError readViewFile(const QString& fileName, SavedView& out)
{
    out = SavedView();
    // Regular files only: a pipe or a device could be read forever.
    if (!QFileInfo(fileName).isFile())
        return ViewError(ViewError::CannotOpen);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ViewError(ViewError::CannotOpen);
    const QByteArray head = file.peek(kHeadBytes);
    if (head.startsWith(QByteArrayView(kPngSignature, kPngSignatureBytes)))
        return fromPng(file, out);
    if (head.startsWith(kPdfSignature))
        return fromPdf(file, out);
    // A view's text or an SVG is read, no more than a view can hold (a longer view's text is too
    // large, an SVG's view comes first); anything else tells its kind by its first bytes, and a
    // table's are all that is read of it.
    const QByteArrayView start = withoutLeadingSpace(head);
    if (!start.startsWith('{') && !start.startsWith('<'))
        return viewFromJson(head, out);
    return readViewBytes(file.read(kestrov::kMaxViewBytes + 1), out);
}

bool holdsView(const ViewError& read)
{
    switch (read.code()) {
    case ViewError::None:
    case ViewError::Truncated:
    case ViewError::Malformed:
    case ViewError::FutureVersion:
        return true;
    default:
        return false;
    }
}

bool writeViewFile(const QString& fileName, const SavedView& saved, QString* reason)
{
    AtomicFile file(fileName);
    const bool written
        = file.open(QIODevice::WriteOnly) && file.write(viewToJson(saved, false)) >= 0 && file.commit();
    if (!written && reason)
        *reason = file.errorString();
    return written;
}

QByteArray svgWithView(const QByteArray& svg, QByteArrayView viewJson)
{
    const qsizetype start = svg.indexOf("<svg");
    const qsizetype end = start < 0 ? -1 : svg.indexOf('>', start);
    if (end < 0)
        return svg;
    return svg.left(end + 1) + "\n<metadata id=\"" + kestrov::kPictureViewKey + "\">" + escapedXml(viewJson)
        + "</metadata>" + svg.mid(end + 1);
}

QByteArray xmpWithView(QByteArrayView viewJson)
{
    return QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                             "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                             "<rdf:Description rdf:about=\"\" xmlns:kestrov=\"")
        + kXmpNamespace + "\">\n" + kXmpOpen + escapedXml(viewJson) + kXmpClose
        + "\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}
