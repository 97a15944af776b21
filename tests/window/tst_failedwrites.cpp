// Writes from the window that fail on the way, on a full disk or under a file size limit: the
// export dialog's pictures in every format and "Save Visible Data". Each warns, and the file of
// that name that existed before keeps its contents, with no temporary file left beside it.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "dialogs/ExportWidget.h"
#include "plot/DrawWidget.h"
#include "tests/common/FailingDisk.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

// Bytes a file may reach under the limit; the small disk has as many free.
constexpr rlim_t kWriteLimit = 4096;
const QByteArray kEarlier = "an earlier file of the same name\n";

// Where the file goes: a folder on the small disk, or an ordinary one whose writes are limited
// while the write runs.
class Place
{
public:
    explicit Place(bool fullDisk)
    {
        if (fullDisk)
            m_disk = std::make_unique<testhelpers::SmallDisk>();
    }
    // Empty when the place can be had; else why not.
    QString whyNot() const { return m_disk && !m_disk->mounted() ? m_disk->whyNot() : QString(); }
    QString folder() const { return m_disk ? m_disk->path() : m_plain.path(); }
    QString filePath(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // The limit, for the file size case, while the returned value lives.
    std::unique_ptr<testhelpers::FileSizeLimit> limitWrites() const
    {
        return m_disk ? nullptr : std::make_unique<testhelpers::FileSizeLimit>(kWriteLimit);
    }

private:
    std::unique_ptr<testhelpers::SmallDisk> m_disk;
    QTemporaryDir m_plain;
};

// Clicks the button and returns the text of the message box that opened meanwhile (answered
// at once), or an empty text. The watch ends with the click, so it cannot answer a later box.
QString clickAndAnswerWarning(QAbstractButton* button)
{
    QString text;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&text]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton);
    return text;
}

void typePath(ExportWidget& dialog, const QString& text)
{
    dialog.fileLabel->clear();
    QTest::keyClicks(dialog.fileLabel, text);
    QTest::keyClick(dialog.fileLabel, Qt::Key_Return);
}

} // namespace

class TestFailedWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportKeepsEarlierPicture_data();
    void exportKeepsEarlierPicture();
    void saveKeepsEarlierFile_data();
    void saveKeepsEarlierFile();

private:
    // Loads the table whose picture in any format, and whose rows, outgrow the room left.
    void loadBigTable(QtKelm& w);

    QTemporaryDir m_dir;
};

void TestFailedWrites::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
    QByteArray table; // numbers only: the columns are numbered
    for (int i = 0; i < 2000; ++i) {
        table += QByteArray::number(i % 37) + '\t' + QByteArray::number((i * 7) % 101) + '\t'
            + QByteArray::number(i * 0.25) + '\t' + QByteArray::number(1000 - i) + '\n';
    }
    QVERIFY(testhelpers::writeFile(m_dir.filePath("big.tsv"), table));
}

void TestFailedWrites::loadBigTable(QtKelm& w)
{
    w.resize(900, 600);
    w.show();
    w.loadFile(m_dir.filePath("big.tsv"));
    QVERIFY(w.dataLoaded());
    testhelpers::choose(w, "xComboBox", 0);
    testhelpers::choose(w, "yComboBox", 1);
    testhelpers::choose(w, "zComboBox", 2);
    testhelpers::choose(w, "cComboBox", 3);
}

void TestFailedWrites::exportKeepsEarlierPicture_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("fullDisk");
    for (const bool fullDisk : { true, false }) {
        for (const char* format : { "png", "bmp", "svg", "pdf" }) {
            QTest::addRow("%s, %s", fullDisk ? "full disk" : "file size limit", format)
                << QString::fromLatin1(format) << fullDisk;
        }
    }
}

void TestFailedWrites::exportKeepsEarlierPicture()
{
    QFETCH(QString, format);
    QFETCH(bool, fullDisk);
    const Place place(fullDisk);
    if (!place.whyNot().isEmpty())
        QSKIP(qPrintable(place.whyNot()));

    QtKelm w;
    loadBigTable(w);
    if (QTest::currentTestFailed())
        return;
    w.exportButton->click();
    ExportWidget& dialog = *w.exportWidget();
    const int index = dialog.fComboBox->findText(format);
    QVERIFY(index >= 0);
    dialog.fComboBox->setCurrentIndex(index);
    emit dialog.fComboBox->activated(index);

    // Where nothing fails, the picture outgrows the room that the fault leaves.
    QTemporaryDir roomy;
    typePath(dialog, roomy.filePath("picture." + format));
    QCOMPARE(clickAndAnswerWarning(dialog.okPushButton), QString());
    QVERIFY(QFileInfo(roomy.filePath("picture." + format)).size() > qint64(kWriteLimit));

    const QString out = place.filePath("picture." + format);
    QVERIFY(testhelpers::writeFile(out, kEarlier));
    const QStringList before = testhelpers::entriesOf(place.folder());
    w.exportButton->click();
    typePath(dialog, out);
    QString warning;
    {
        const auto limit = place.limitWrites();
        warning = clickAndAnswerWarning(dialog.okPushButton);
    }
    QCOMPARE(warning, QString("QtKelm|Fehler beim Speichern des Bildes!"));
    QVERIFY(dialog.isVisible()); // to choose another place and try again
    QCOMPARE(testhelpers::readFile(out), kEarlier);
    QCOMPARE(testhelpers::entriesOf(place.folder()), before);
    dialog.hide();
}

void TestFailedWrites::saveKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full disk") << true;
    QTest::newRow("file size limit") << false;
}

void TestFailedWrites::saveKeepsEarlierFile()
{
    QFETCH(bool, fullDisk);
    const Place place(fullDisk);
    if (!place.whyNot().isEmpty())
        QSKIP(qPrintable(place.whyNot()));

    QtKelm w;
    loadBigTable(w);
    if (QTest::currentTestFailed())
        return;
    const QString out = place.filePath("visible.txt");
    QVERIFY(testhelpers::writeFile(out, kEarlier));
    const QStringList before = testhelpers::entriesOf(place.folder());
    QString warning;
    testhelpers::acceptNextFileDialog(out);
    {
        const auto limit = place.limitWrites();
        warning = clickAndAnswerWarning(w.saveButton);
    }
    QCOMPARE(warning, QString("QtKelm|Fehler beim erstellen der Datei!"));
    QCOMPARE(testhelpers::readFile(out), kEarlier);
    QCOMPARE(testhelpers::entriesOf(place.folder()), before);

    // The same rows where there is room: the failure was the fault's.
    const QString roomy = m_dir.filePath("visible.txt");
    testhelpers::acceptNextFileDialog(roomy);
    QCOMPARE(clickAndAnswerWarning(w.saveButton), QString());
    QVERIFY(QFileInfo(roomy).size() > qint64(kWriteLimit));
}

QTEST_MAIN(TestFailedWrites)
#include "tst_failedwrites.moc"
