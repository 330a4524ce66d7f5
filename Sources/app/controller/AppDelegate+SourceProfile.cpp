/*
 * Shows the selected converter's tooltip on its menu item, if that exists.
 */
#include "app/SCORELOOMAppDelegate.h"

#include <QAction>

void SCORELOOMAppDelegate::updateInstrumentMenuState()
{
    if (converterMenuItem)
        converterMenuItem->setToolTip(converterMenuToolTip(selectedSourceProfileValue));
}
