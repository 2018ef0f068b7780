/*
 * Derives which main-window commands are enabled from the row count, whether a target is set and
 * whether any row is selected.
 */
#include "core/collect/ListState.h"


tCommandState CommandStateFor(int rowCount, bool hasTarget, bool anySelected)
{
    tCommandState s;
    s.TargetShown = hasTarget;
    s.Clear = hasTarget || rowCount > 0;
    s.Go = hasTarget && rowCount > 0;
    s.SelectAll = rowCount > 0;
    s.Delete = anySelected;
    s.Find = rowCount > 2;
    s.Sorting = rowCount > 0;
    s.TargetView = hasTarget;
    return s;
}
