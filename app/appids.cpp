/*
 * Looks up pane descriptions by id and folds stored theme numbers into the theme table.
 */
#include "appids.h"

namespace AppIds {

const PaneInfo* findPane(int id)
{
    for (const PaneInfo& p : kPanes)
        if (p.id == id)
            return &p;
    return nullptr;
}

int clampTheme(int number)
{
    return number >= 0 && number < int(kThemes.size()) ? number : 0;
}

} // namespace AppIds
