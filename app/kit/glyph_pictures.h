#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <functional>

class QObject;

// Pictures of single glyphs (icons of the icon font, colour emoji), remembered between runs.
// Drawing one the first time loads its face at that size, shapes it and, for an emoji,
// decodes the bitmap inside the font: the window's first frame should not wait for that. A
// picture kept from the last run is shown at once and checked against a fresh drawing once
// the window is up (a system face may have changed since).
namespace glyph_pictures {

// Draws the picture: a premultiplied ARGB image with its device pixel ratio set.
using Draw = std::function<QImage()>;

// Sets the file the pictures are kept in between runs and reads what it holds; returns how
// many pictures it held (0 for a missing, foreign or damaged file, which is then ignored).
int open(const QString &path);

// The picture under `key`, which names everything its drawing depends on: from this run's
// memory, else from the kept ones, else drawn now.
QPixmap picture(const QString &key, const Draw &draw);

// From the app's first frame on screen: the check below once the window has settled (the
// widgets laid out and painted again when a picture changed), then save(); save() again when
// the app exits. Ends with `owner`.
void checkAfterFirstFrame(QObject *owner);

// Draws afresh every kept picture this run has shown and replaces those that differ; from
// then on a kept picture is checked when first shown. True when any changed (the caller
// repaints).
bool recheck();

// Writes the pictures this run has shown to the file when they differ from what it held, on
// the file writer's thread; false when the last write of the file failed and this one did too.
bool save();

// Test seam: forget the file and everything in memory.
void resetForTest();

} // namespace glyph_pictures
