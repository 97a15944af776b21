// SVG and PDF pictures through the export dialog's own widgets: the formats on offer, an SVG that parses and
// holds one polygon per drawn face, the legends and the labels as text, faces hidden by nearer ones left out,
// and a PDF page of the chosen size.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <random>

#include "dialogs/ExportWidget.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "plot/DrawWidget.h"
#include "plot/LegendPainter.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::choose;
using testhelpers::dataFile;

// What an SVG file holds: its size, its triangles and its texts.
struct SvgContent
{
    bool wellFormed = false;
    QString error;
    QString width, height, viewBox;
    int polygons = 0;
    QStringList texts;
};

SvgContent readSvg(const QString& fileName)
{
    SvgContent svg;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        svg.error = "cannot open";
        return svg;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("svg")) {
            svg.width = xml.attributes().value("width").toString();
            svg.height = xml.attributes().value("height").toString();
            svg.viewBox = xml.attributes().value("viewBox").toString();
        } else if (name == QLatin1String("path")) {
            // Qt's writer makes a filled polygon a path back to its start: "M a L b L c L a" for
            // a triangle.
            const QString d = xml.attributes().value("d").toString();
            svg.polygons += d.count('M') == 1 && d.count('L') == 3;
        } else if (name == QLatin1String("text")) {
            svg.texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
        }
    }
    svg.wellFormed = !xml.hasError();
    svg.error = xml.errorString();
    return svg;
}

// Polygons of the frame: the visible symbol faces and the library's triangles (arrowheads).
int framePolygons(const DrawWidget* plot)
{
    const SceneFrame& frame = plot->frame();
    int n = int(frame.symbolItems());
    for (int j = 0; j < frame.elementCount(); ++j)
        n += frame.element(j)->type == ZOLT3D_II_Element::Polygon;
    return n;
}

} // namespace

class TestVectorExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatsOnOffer();
    void svgHoldsFacesLegendsAndLabels();
    void svgLeavesOutHiddenFaces();
    void pdfIsAPageOfTheChosenSize_data();
    void pdfIsAPageOfTheChosenSize();

private:
    // The window with the weather table, all five columns chosen, shown.
    void loadWeather(QtKelm& w);
    // Exports through the dialog: format, size, file name, "Ok".
    void exportThroughDialog(
        QtKelm& w, const QString& format, QSize size, const QString& fileName, bool white);

    QTemporaryDir m_dir;
};

void TestVectorExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testhelpers::useWidgetFileDialogs();
}

void TestVectorExport::loadWeather(QtKelm& w)
{
    w.resize(1000, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(dataFile("legend_weather.txt"));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    choose(w, "cComboBox", 0);
    choose(w, "sComboBox", 4);
}

void TestVectorExport::exportThroughDialog(
    QtKelm& w, const QString& format, QSize size, const QString& fileName, bool white)
{
    ExportWidget* d = w.exportWidget();
    QVERIFY(d);
    const int index = d->fComboBox->findText(format);
    QVERIFY(index >= 0);
    d->fComboBox->setCurrentIndex(index);
    emit d->fComboBox->activated(index);
    d->wSpinBox->setValue(size.width());
    d->hSpinBox->setValue(size.height());
    d->wbCheckBox->setChecked(white);
    d->fileLabel->setText(fileName);
    emit d->fileLabel->editingFinished();
    QCOMPARE(d->path, fileName);
    QFile::remove(fileName);
    d->okPushButton->click();
    QVERIFY(QFile::exists(fileName));
}

void TestVectorExport::formatsOnOffer()
{
    QtKelm w;
    ExportWidget* d = w.exportWidget();
    QCOMPARE(d->fComboBox->count(), 4);
    QCOMPARE(d->fComboBox->itemText(2), QString("svg"));
    QCOMPARE(d->fComboBox->itemText(3), QString("pdf"));
    // The extension follows the format, three letters for three letters.
    d->fileLabel->setText("/tmp/x/_diagram.png");
    emit d->fileLabel->editingFinished();
    for (const char* format : { "svg", "pdf", "bmp", "png" }) {
        const int index = d->fComboBox->findText(format);
        d->fComboBox->setCurrentIndex(index);
        emit d->fComboBox->activated(index);
        QCOMPARE(d->path, QString("/tmp/x/_diagram.") + format);
        // A vector file has no quality, nor has a lossless picture.
        QVERIFY(!d->qSpinBox->isEnabled());
    }
}

void TestVectorExport::svgHoldsFacesLegendsAndLabels()
{
    QtKelm w;
    loadWeather(w);
    if (QTest::currentTestFailed())
        return;
    const QString file = m_dir.filePath("plot.svg");
    exportThroughDialog(w, "svg", QSize(800, 600), file, false);
    if (QTest::currentTestFailed())
        return;

    const SvgContent svg = readSvg(file);
    QVERIFY2(svg.wellFormed, qPrintable(svg.error));
    QCOMPARE(svg.viewBox, QString("0 0 800 600"));
    QVERIFY(!svg.width.isEmpty() && !svg.height.isEmpty());
    // A polygon per drawn face (a short list: nothing is hidden from the search), and the
    // reference symbols of the size legend that have a size: 1000, 1020 and 1040 of the marks
    // of 980..1040 (980, the smallest, is a dot).
    QVERIFY(framePolygons(w.drawWidget()) > 4);
    QCOMPARE(svg.polygons, framePolygons(w.drawWidget()) + 3);

    // Titles, tick labels and both legends' marks as text: -12.5..31.25 on the colour bar.
    for (const char* text :
        { "Temp", "Wind", "Rain", "Pressure", "-10", "0", "10", "20", "30", "980", "1000", "1020", "1040" })
        QVERIFY2(svg.texts.contains(text), text);
    QVERIFY(svg.texts.count("Temp") >= 2); // the X axis's title and the colour legend's
}

void TestVectorExport::svgLeavesOutHiddenFaces()
{
    // Many large symbols (all but one of the largest size) piled into a small space: most faces
    // lie wholly behind nearer ones.
    const QString table = m_dir.filePath("pile.txt");
    QByteArray text = "a\tb\tc\td\n";
    std::mt19937 random(7u);
    std::normal_distribution<double> spread(0.0, 1.0);
    for (int i = 0; i < 30000; ++i)
        text += 'r' + QByteArray::number(i) + '\t' + QByteArray::number(spread(random)) + '\t'
            + QByteArray::number(spread(random)) + '\t' + QByteArray::number(spread(random))
            + (i == 0 ? "\t0\n" : "\t1\n");
    QVERIFY(testhelpers::writeFile(table, text));
    QtKelm w;
    w.resize(1000, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(table);
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    choose(w, "sComboBox", 3);
    const QString file = m_dir.filePath("pile.svg");
    exportThroughDialog(w, "svg", QSize(640, 480), file, true);
    if (QTest::currentTestFailed())
        return;
    const SvgContent svg = readSvg(file);
    QVERIFY2(svg.wellFormed, qPrintable(svg.error));
    const int faces = framePolygons(w.drawWidget());
    QVERIFY2(svg.polygons > 1000 && svg.polygons < faces / 2,
        qPrintable(QString("%1 of %2 faces").arg(svg.polygons).arg(faces)));
}

void TestVectorExport::pdfIsAPageOfTheChosenSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("white");
    QTest::newRow("640 x 480 on black") << QSize(640, 480) << false;
    QTest::newRow("500 x 900 on white") << QSize(500, 900) << true;
}

void TestVectorExport::pdfIsAPageOfTheChosenSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, white);
    QtKelm w;
    loadWeather(w);
    if (QTest::currentTestFailed())
        return;
    const QString file = m_dir.filePath("plot.pdf");
    exportThroughDialog(w, "pdf", size, file, white);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(testhelpers::readFile(file).startsWith("%PDF"));

    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm (Debian package poppler-utils) is not installed");
    // One point per pixel: at 72 dots per inch the page is the picture's size.
    const QString stem = m_dir.filePath("page");
    QProcess convert;
    convert.start(pdftoppm, { "-r", "72", "-png", "-singlefile", file, stem });
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitCode(), 0);
    const QImage page = QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), size);
    QCOMPARE(page.pixel(1, 1), white ? qRgb(255, 255, 255) : qRgb(0, 0, 0));

    // The colour bar where the legend's layout puts it: green on top, red at the bottom.
    const float scale = float(std::min(size.width(), size.height())) / 1000.0f;
    const LegendLayout layout
        = layoutLegend(w.drawWidget()->legend(), w.drawWidget()->legendGeometry(size, scale, white));
    const QRgb top = page.pixel(layout.bar.center().x(), layout.bar.top() + 1);
    const QRgb bottom = page.pixel(layout.bar.center().x(), layout.bar.bottom() - 1);
    QVERIFY2(qGreen(top) > 230 && qRed(top) < 40 && qBlue(top) < 40, qPrintable(QString::number(top, 16)));
    QVERIFY2(qRed(bottom) > 230 && qGreen(bottom) < 40 && qBlue(bottom) < 40,
        qPrintable(QString::number(bottom, 16)));
}

QTEST_MAIN(TestVectorExport)
#include "tst_vectorexport.moc"
