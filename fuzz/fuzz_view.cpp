// Any bytes as a saved view, as "Open View" and --view read a file: a view's JSON, or a PNG, SVG
// or PDF picture that may carry one. Nothing may crash, read out of bounds or hang; a failure has
// its warning and its English line; a view that reads is written again and reads back the same,
// and applied to a table it leaves the session whole: its columns and ranges are the table's,
// ranges ascending and narrowed, the turn rounded, the rows that pass as the filter says.

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "io/DataFile.h"
#include "plot/ViewFile.h"
#include "scene/CameraView.h"
#include "scene/PlotSession.h"
#include "scene/ViewJson.h"

namespace {

PlotSession* session = nullptr;
// A small table with a column of numbers, one of text and one of dates.
const Table* table = nullptr;
constexpr char kTable[]
    = "x\tkind\tday\n1\ta\t2020-01-01\n-2.5\tb\t2020-01-02\n30\tc\t2020-01-01 01:00\n4\tb\tNA\n";

bool sameSaved(const SavedView& a, const SavedView& b)
{
    return a.view == b.view && a.exportSettings == b.exportSettings && a.data.path == b.data.path
        && a.data.size == b.data.size && a.data.modified == b.data.modified && a.data.crc32 == b.data.crc32
        && a.relativePath == b.relativePath;
}

void checkSession(const PlotSession& s)
{
    const PlotView& view = s.view();
    const Table& table = s.table();
    for (const ColumnRef& ref : view.columns)
        FUZZ_CHECK(ref.none() || (ref.number >= 0 && ref.number < table.columnCount()));
    int last = -1;
    for (const FilterRange& range : view.filters) {
        const int c = range.column.number;
        FUZZ_CHECK(c > last && c < table.columnCount());
        last = c;
        FUZZ_CHECK(std::isfinite(range.from) && std::isfinite(range.to));
        FUZZ_CHECK(range.from != table.stats(c).min || range.to != table.stats(c).max);
    }
    FUZZ_CHECK(view.camera.yaw == kestrov::roundedTurn(view.camera.yaw));
    FUZZ_CHECK(view.camera.zoom >= kestrov::kMinZoom && view.camera.zoom <= kestrov::kMaxZoom);
    FUZZ_CHECK(s.visibleCount() <= std::size_t(table.rowCount()));
    for (std::size_t k = 0; k < s.visibleCount(); ++k)
        FUZZ_CHECK(s.filter().passes(table, s.visibleRows()[k]));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_view";
    static char* argv[] = { name, nullptr };
    new QGuiApplication(argc, argv); // lives as long as the process
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.tsv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(kTable) != qint64(sizeof kTable - 1))
        std::abort();
    file.close();
    TableReadResult read = readDataFile(path);
    FUZZ_CHECK(read.ok());
    table = new Table(Table::fromRead(std::move(read)));
    session = new PlotSession;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SavedView saved;
    const ViewError read
        = readViewBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), saved);
    if (!read.ok()) {
        FUZZ_CHECK(!read.warning().isEmpty() && !read.explanation().isEmpty());
        return 0;
    }
    for (const bool compact : { true, false }) {
        SavedView back;
        FUZZ_CHECK(viewFromJson(viewToJson(saved, compact), back).ok());
        FUZZ_CHECK(sameSaved(back, saved));
    }
    session->takeTable(Table(*table), FileIdentity());
    session->refilter();
    session->apply(saved.view);
    checkSession(*session);
    // Applied again, the view it became changes nothing.
    FUZZ_CHECK(session->apply(session->view()).changes == 0);
    return 0;
}
