#pragma once
// Whether a widget shows one of the program's cursor slots (its own cursor or
// the one it takes from its parent).
#include "gui/ui/Cursors.h"

#include <QWidget>

inline bool ShowsCursorSlot(const QWidget *w, int slot)
{
    const QCursor shown = w->cursor();
    const QCursor wanted = ProgramCursor(slot);
    if (shown.shape() != Qt::BitmapCursor || shown.hotSpot() != wanted.hotSpot())
        return false;
    // An animated slot changes its picture; a still one must be the same.
    const bool animated = slot == crWait3D || slot == crMove3D;
    return animated || shown.pixmap().toImage() == wanted.pixmap().toImage();
}
