#pragma once

#include <QIcon>
#include <QPixmap>

// Drivane's own pictures, drawn in code so that they scale cleanly and need no image files at run time.
namespace drivane::pictures {

// A framed landscape: sky, sun and hill. The program's icon, the about box's icon and the tray picture.
QPixmap ProgramPicture(int size);
QIcon ProgramIcon();
// A small "i" in a disc: the about button's glyph and the "About Drivane" menu picture.
QPixmap AboutGlyph(int size = 16);

}  // namespace drivane::pictures
