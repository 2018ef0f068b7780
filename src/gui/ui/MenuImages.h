#pragma once
#include <QIcon>
#include <QPixmap>

// The pictures of the main window's menus, buttons and list marks (indexes
// 0..30: 0/1 the off and on marks, 10 the duplicate mark, 11 the multiple
// selection mark, the rest the commands), the dump viewer's own eight
// pictures, and the size grip of the status bars. All are 16 x 16 and come
// from the embedded resources; an index out of range gives a null picture.
// The pictures by name, in the order of the embedded list.
enum tMenuImage : int {
    miOffMark = 0,
    miOnMark,
    miExit,
    miInfo,
    miAbout,
    miEnglish,
    miRussian,
    miLetsGo,
    miFind,
    miFindAgain,
    miDuplicateMark,
    miMultipleSelection,
    miViewHexBin,
    miDelete,
    miSelectAll,
    miSelectDuplicates,
    miCopy,
    miMove,
    miClearAll,
    miOpenSources,
    miTargetFolder,
    miOpenFolder,
    miProperties,
    miSorting,
    miByName,
    miByPath,
    miByExtension,
    miByTime,
    miBySize,
    miUnsorted,
    miReverseSelection,
    miCount
};
enum tViewerImage : int {
    viCalculator = 0,
    viFind,
    viFindAgain,
    viProperties,
    viCopy,
    viHexMode,
    viBinMode,
    viReviewMode,
    viCount
};

int MenuImageCount();
QPixmap MenuPixmap(int index);
QIcon MenuImage(int index);
QIcon ViewerImage(int index);
QPixmap SizeGripPixmap();
