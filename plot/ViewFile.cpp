#include "plot/ViewFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <zlib.h>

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

// The bytes of a view after its first n, or none.
QByteArrayView after(QByteArrayView bytes, qsizetype n)
{
    return n < bytes.size() ? bytes.sliced(n) : QByteArrayView();
}

quint32 bigEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

// A zlib stream inflated to at most limit bytes; false when it is broken or inflates beyond that
// (a small chunk may inflate to gigabytes).
bool inflateBounded(QByteArrayView packed, qsizetype limit, QByteArray& text)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    text.clear();
    char block[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(block, qsizetype(sizeof block - stream.avail_out));
        if (text.size() > limit)
            status = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// The text of the view's chunk (tEXt, zTXt or iTXt under the view's key) among the chunks
// before the pixels, where it is written; an empty text when there is none. The chunks are read
// as they stand, with their checksums: a broken one is passed over, as image readers do, and
// compressed text is inflated no further than a view can be long.
ViewError fromPng(QIODevice& device, SavedView& out)
{
    const QByteArray key(kestrov::kPictureViewKey);
    if (device.read(kPngSignatureBytes).size() != kPngSignatureBytes)
        return ViewError(ViewError::PictureWithoutView);
    while (true) {
        const QByteArray header = device.read(8);
        if (header.size() != 8)
            break;
        const quint32 length = bigEndian32(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "IDAT" || type == "IEND")
            break;
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        if (!text || length > quint32(kestrov::kMaxViewBytes)) {
            if (!device.skip(qint64(length) + 4))
                break;
            continue;
        }
        const QByteArray data = device.read(qint64(length));
        const QByteArray crc = device.read(4);
        if (data.size() != qsizetype(length) || crc.size() != 4)
            break;
        uLong sum = crc32(0L, reinterpret_cast<const Bytef*>(type.constData()), 4);
        sum = crc32(sum, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        const qsizetype nul = data.indexOf('\0');
        if (quint32(sum) != bigEndian32(crc.constData()) || nul < 0 || data.left(nul) != key)
            continue;
        QByteArrayView rest = after(data, nul + 1);
        QByteArray body;
        bool utf8 = false;
        bool packed = false;
        if (type == "tEXt") {
            body = rest.toByteArray();
        } else if (type == "zTXt") {
            packed = true;
            rest = after(rest, 1); // the compression method
        } else { // iTXt: compression flag and method, language tag, translated key, text
            if (rest.size() < 2)
                continue;
            packed = rest[0] != 0;
            rest = after(rest, 2);
            for (int field = 0; field < 2; ++field) {
                const qsizetype end = rest.indexOf('\0');
                if (end < 0)
                    return pictureText(QString(), out);
                rest = after(rest, end + 1);
            }
            utf8 = true;
        }
        if (packed && !inflateBounded(rest, kestrov::kMaxViewBytes, body))
            return ViewError(ViewError::Malformed, QString::fromLatin1(kestrov::kPictureViewKey));
        if (!packed && type != "tEXt")
            body = rest.toByteArray();
        return pictureText(utf8 ? QString::fromUtf8(body) : QString::fromLatin1(body), out);
    }
    return pictureText(QString(), out);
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
