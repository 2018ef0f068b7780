#pragma once
// What the main window's commands may do with the list as it stands: which
// commands are enabled.
#include "core/collect/FileRow.h"

#include <QStringList>
#include <vector>

struct tCommandState {
    bool TargetShown = false; // the target area shows the folder instead of its button
    bool Clear = false;       // there is a list or a target to clear
    bool Go = false;          // "Let's go": a target and at least one row
    bool SelectAll = false;
    bool Delete = false;      // also Invert selection
    bool Find = false;        // both find commands: from three rows on
    bool Sorting = false;
    bool TargetView = false;  // open the target folder in the file manager
};
tCommandState CommandStateFor(int rowCount, bool hasTarget, bool anySelected);
