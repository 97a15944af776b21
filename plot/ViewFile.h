#pragma once

// Views in files: a view file (the view's JSON text, ViewJson.h), or a picture that carries its
// view: a PNG in a text chunk, an SVG in a metadata element, a PDF in its XMP document metadata.
// The picture writers (PictureExporter) put the text in with the helpers below, and the readers
// here take it out again.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "scene/SavedView.h"
#include "scene/ViewError.h"

namespace kestrov {

// The key of a PNG's text chunk and the id of an SVG's metadata element that hold the view.
inline constexpr char kPictureViewKey[] = "kestrov-view";

} // namespace kestrov

// Reads the view that bytes hold: a view's JSON, or a PNG, SVG or PDF that carries one. A picture
// without a view gives PictureWithoutView; other text NotAView; other bytes Binary.
ViewError readViewBytes(QByteArrayView bytes, SavedView& out);

// Reads the view that a file holds (a regular file only, mapped rather than read, so that a large
// picture or a data file costs little). CannotOpen when the file cannot be opened.
ViewError readViewFile(const QString& fileName, SavedView& out);

// Whether the outcome of reading a file says that it is meant to hold a view, readable or not
// (a truncated, malformed or newer view is one): such a file opens as a view, any other loads as
// data.
bool holdsView(const ViewError& read);

// Writes the view as an indented JSON file, whole or not at all. False, with the reason in
// *reason when given, when it could not be written; an existing file then keeps its contents.
bool writeViewFile(const QString& fileName, const SavedView& saved, QString* reason = nullptr);

// An SVG document with the view's text in a metadata element right after its opening tag.
QByteArray svgWithView(const QByteArray& svg, QByteArrayView viewJson);
// An XMP packet that holds the view's text, for a PDF's document metadata.
QByteArray xmpWithView(QByteArrayView viewJson);
