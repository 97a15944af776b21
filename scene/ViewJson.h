#pragma once

// A saved view as JSON text: the view (PlotView), the export settings and the data file it was
// made from, under a format version. The text is what view files hold and what pictures carry.
// Reading it knows nothing of files or widgets: it takes bytes and gives a view or the reason why
// not, so that every rule of the format can be tested and fuzzed alone.
//
// A key that a reader does not know is passed over, and a key it misses keeps its default: a new
// option of the view is one more key, read by older files as its default. A change that older
// readers would misread raises kViewFormat; they then refuse the file as a newer version's.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "scene/SavedView.h"
#include "scene/ViewError.h"

namespace kestrov {

// The format version this program writes and the newest it reads.
inline constexpr int kViewFormat = 1;
// The key of the version, which also tells a view's JSON from any other: {"kestrov-view": 1, ...}.
inline constexpr char kViewFormatKey[] = "kestrov-view";
// A view's text is a few kilobytes; a longer one is refused unread.
inline constexpr qsizetype kMaxViewBytes = 16 * 1024 * 1024;

} // namespace kestrov

// The view as JSON: indented for a view file, compact for a picture to carry.
QByteArray viewToJson(const SavedView& saved, bool compact);

// Reads a view from JSON text: bytes that start with "{" (after white space or a byte-order mark).
// Other text, or JSON without the version key, is NotAView; bytes with a NUL or that are not UTF-8
// are Binary.
ViewError viewFromJson(QByteArrayView text, SavedView& out);
