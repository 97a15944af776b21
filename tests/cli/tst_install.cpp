// Installation into a prefix: the program, its menu entry with the icon and the file types it
// opens, where desktops look for them, and a program that runs from there.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "tests/common/TestHelpers.h"

namespace {

constexpr int kProcessTimeoutMs = 120000;

// The entries of the desktop file's main group.
QMap<QString, QString> desktopEntry(const QString& fileName)
{
    QMap<QString, QString> entry;
    const QList<QByteArray> lines = testhelpers::readFile(fileName).split('\n');
    bool inMain = false;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            inMain = line == "[Desktop Entry]";
        else if (inMain && line.contains('='))
            entry.insert(line.section('=', 0, 0).trimmed(), line.section('=', 1).trimmed());
    }
    return entry;
}

// File name pattern -> type, from a shared-mime-info package.
QMap<QString, QString> mimeGlobs(const QString& fileName)
{
    QMap<QString, QString> globs;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return globs;
    QXmlStreamReader xml(&file);
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value("type").toString();
        else if (xml.name() == QLatin1String("glob"))
            globs.insert(xml.attributes().value("pattern").toString(), type);
    }
    if (xml.hasError())
        globs.insert("xml error", xml.errorString());
    return globs;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void program();
    void menuEntry();
    void icon();
    void fileTypes();

private:
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(KESTROV_CMAKE),
        { "--install", QStringLiteral(KESTROV_BUILD_DIR), "--prefix", m_prefix.path() });
    QVERIFY(install.waitForFinished(kProcessTimeoutMs));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

void TestInstall::program()
{
    const QString program = m_prefix.filePath("bin/kestrov");
    QVERIFY(QFileInfo(program).isExecutable());
    QProcess run;
    run.start(program, { "--version" });
    QVERIFY(run.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.readAllStandardOutput().startsWith("kestrov "));
}

void TestInstall::menuEntry()
{
    const QString fileName = m_prefix.filePath("share/applications/kestrov.desktop");
    QVERIFY(QFileInfo::exists(fileName));
    const QMap<QString, QString> entry = desktopEntry(fileName);
    QCOMPARE(entry.value("Type"), QString("Application"));
    QCOMPARE(entry.value("Name"), QString("Kestrov"));
    QCOMPARE(entry.value("Icon"), QString("kestrov"));
    // A file opened from the file manager arrives as the program's FILE argument.
    QCOMPARE(entry.value("Exec"), QString("kestrov %f"));
    QCOMPARE(entry.value("Terminal"), QString("false"));
    const QStringList types = entry.value("MimeType").split(';', Qt::SkipEmptyParts);
    for (const char* type : { "chemical/x-pdb", "chemical/x-cif", "text/tab-separated-values", "text/csv",
             "application/x-gzcsv" })
        QVERIFY2(types.contains(type), type);
    QVERIFY(entry.value("Categories").split(';').contains("Science"));
}

void TestInstall::icon()
{
    const QString fileName = m_prefix.filePath("share/icons/hicolor/64x64/apps/kestrov.png");
    QImage installed(fileName);
    QCOMPARE(installed.size(), QSize(64, 64));
    // The window's own icon.
    const QImage window(QStringLiteral(KESTROV_ICON));
    QCOMPARE(installed.convertToFormat(QImage::Format_RGB32), window.convertToFormat(QImage::Format_RGB32));
}

void TestInstall::fileTypes()
{
    const QMap<QString, QString> globs = mimeGlobs(m_prefix.filePath("share/mime/packages/kestrov.xml"));
    QVERIFY2(!globs.contains("xml error"), qPrintable(globs.value("xml error")));
    QCOMPARE(globs.value("*.pdb"), QString("chemical/x-pdb"));
    QCOMPARE(globs.value("*.cif"), QString("chemical/x-cif"));
    QCOMPARE(globs.value("*.tsv"), QString("text/tab-separated-values"));
    QCOMPARE(globs.value("*.csv"), QString("text/csv"));
    QCOMPARE(globs.value("*.csv.gz"), QString("application/x-gzcsv"));
    // Every type the menu entry claims is one the package describes.
    const QStringList claimed = desktopEntry(m_prefix.filePath("share/applications/kestrov.desktop"))
                                    .value("MimeType")
                                    .split(';', Qt::SkipEmptyParts);
    for (const QString& type : claimed)
        QVERIFY2(globs.values().contains(type), qPrintable(type));

    // Where the database tool is installed, the prefix's database knows the patterns.
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        QSKIP("update-mime-database is not installed; the package alone was checked");
    const QByteArray database = testhelpers::readFile(m_prefix.filePath("share/mime/globs2"));
    for (const char* line : { ":chemical/x-pdb:*.pdb", ":chemical/x-cif:*.cif",
             ":text/tab-separated-values:*.tsv", ":text/csv:*.csv", ":application/x-gzcsv:*.csv.gz" })
        QVERIFY2(database.contains(line), line);

    // A program that reads the prefix's database with the system's (as a file manager does)
    // takes a compressed table for the table type, not for a plain gzip archive.
    const QByteArray system = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS",
        QFile::encodeName(m_prefix.filePath("share")) + ':' + (system.isEmpty() ? "/usr/share" : system));
    const QMimeDatabase mime;
    QCOMPARE(mime.mimeTypeForFile("rows.csv.gz", QMimeDatabase::MatchExtension).name(),
        QString("application/x-gzcsv"));
    QCOMPARE(mime.mimeTypeForFile("rows.csv", QMimeDatabase::MatchExtension).name(), QString("text/csv"));
    QCOMPARE(
        mime.mimeTypeForFile("atoms.pdb", QMimeDatabase::MatchExtension).name(), QString("chemical/x-pdb"));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
