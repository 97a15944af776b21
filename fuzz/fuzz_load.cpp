// A whole load through the main window: the input becomes a file, the window loads it,
// columns are chosen for the plot and the filter, one bound is moved and one frame is
// painted. Warnings are answered at once. Nothing may crash, read out of bounds or leave
// a table that breaks the window's promises. One window serves every input, as one window
// serves every load of a session: each load starts from the window's reset.
//
// Input: byte 0 picks the file name's ending (and with it the reader), bytes 1 to 5 the
// columns of X, Y, Z, Color and the filter, byte 6 the lower slider and the row whose value
// is then typed as the lower bound; the rest is the file.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "plot/DrawWidget.h"
#include "window/QtKelm.h"

namespace {

constexpr size_t kChoiceBytes = 7;
const char* const kEndings[]
    = { ".txt", ".pdb", ".PDB", ".dat", ".cif", ".mmCIF", ".txt.gz", ".pdb.gz", ".cif.gz" };
constexpr int kEndingCount = int(sizeof kEndings / sizeof kEndings[0]);

QTemporaryDir* workDir = nullptr;
QtKelm* window = nullptr;

// The chooser's item for byte b, emitted as a user's choice.
void choose(QComboBox* chooser, uint8_t b)
{
    if (chooser->count() == 0)
        return;
    const int index = b % chooser->count();
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

void checkTable(const QtKelm& w)
{
    if (!w.dataLoaded()) {
        FUZZ_CHECK(w.table().columnCount() == 0 && w.table().rowCount() == 0 && w.table().empty());
        FUZZ_CHECK(w.xComboBox->count() == 1 && w.rComboBox->count() == 0);
        return;
    }
    const size_t cols = size_t(w.table().columnCount());
    const size_t rows = size_t(w.table().rowCount());
    FUZZ_CHECK(cols >= 1 && rows >= 1);
    FUZZ_CHECK(w.table().labels().size() == cols && size_t(w.rangeFilter().columnCount()) == cols);
    for (int c = 0; c < int(cols); ++c) {
        FUZZ_CHECK(w.table().values(c).size() == rows && w.table().normalised(c).size() == rows);
        // A constant negative column is widened into a reversed range; every figure of a
        // column stays finite, though.
        FUZZ_CHECK(std::isfinite(w.table().stats(c).min) && std::isfinite(w.table().stats(c).max));
        FUZZ_CHECK(std::isfinite(w.table().stats(c).center) && std::isfinite(w.table().stats(c).scale));
        // Every field shows as a text that reads back as its value.
        for (int r = 0; r < int(rows) && r < 64; ++r) {
            double back = 0;
            const double v = w.table().value(c, r);
            FUZZ_CHECK(
                std::isnan(v) || (w.table().valueOfText(c, w.table().valueText(c, v), back) && back == v));
        }
    }
    FUZZ_CHECK(w.xComboBox->count() == w.table().columnCount() + 1
        && w.rComboBox->count() == w.table().columnCount());
    FUZZ_CHECK(w.visibleCount() >= 0 && size_t(w.visibleCount()) <= rows);
    FUZZ_CHECK(w.visibleRows().size() >= size_t(w.visibleCount()));
    for (int k = 0; k < w.visibleCount(); ++k) {
        const int row = w.visibleRows()[size_t(k)];
        FUZZ_CHECK(row >= 0 && size_t(row) < rows);
        FUZZ_CHECK(k == 0 || w.visibleRows()[size_t(k - 1)] < row);
    }
}

// Types the value of row in the filter's column as its lower bound: the row must pass.
void typeRowAsLowerBound(QtKelm& w, int row)
{
    const int c = w.rComboBox->currentIndex();
    if (c < 0 || c >= w.table().columnCount())
        return;
    const double value = w.table().value(c, row);
    // A value outside the column's range is clamped to it.
    if (!(value >= w.table().stats(c).min && value <= w.table().stats(c).max))
        return;
    // Typed as the edit shows it: a category's name or a date where the column holds them, a
    // number as its shortest text, which gives it back exactly.
    w.minEdit->setText(w.table().valueText(c, value));
    emit w.minEdit->editingFinished();
    FUZZ_CHECK(w.rangeFilter().bounds(size_t(c)).lower == value);
    const auto visible = w.visibleRows().begin();
    FUZZ_CHECK(std::binary_search(visible, visible + w.visibleCount(), row));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_load";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv); // lives as long as the process
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        std::abort();
    window = new QtKelm;
    window->resize(480, 360);
    window->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < kChoiceBytes)
        return 0;
    const QString fileName
        = workDir->filePath(QStringLiteral("input") + QLatin1String(kEndings[bytes[0] % kEndingCount]));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(bytes + kChoiceBytes), qint64(size - kChoiceBytes));
    }

    // Every warning is answered as soon as its box waits.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, []() {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    answer.start();

    window->loadFile(fileName);
    checkTable(*window);
    // No bound has been moved: every row passes the filter.
    FUZZ_CHECK(window->visibleCount() == window->table().rowCount());
    if (window->dataLoaded()) {
        choose(window->xComboBox, bytes[1]);
        choose(window->yComboBox, bytes[2]);
        choose(window->zComboBox, bytes[3]);
        choose(window->cComboBox, bytes[4]);
        choose(window->rComboBox, bytes[5]);
        FUZZ_CHECK(window->visibleCount() == window->table().rowCount());
        window->minSlider->setValue(window->minSlider->minimum() + bytes[6] * 8);
        checkTable(*window);
        typeRowAsLowerBound(*window, bytes[6] % window->table().rowCount());
        checkTable(*window);
    }
    const QImage frame = window->drawWidget()->grab().toImage();
    FUZZ_CHECK(!frame.isNull());
    QFile::remove(fileName);
    return 0;
}
