#pragma once

#include <QStringList>
#include <QStyle>
#include <QVector>

namespace lumbara {

// The ribbon of the main window. Page and toolbar component names are data: menu rights
// (tmenu.namamenu) name them, and the rights editor creates a user's rows from this list
// (pages 2 to 8 in order, each followed by its toolbars).
struct RibbonCommand
{
    const char *toolbar; // component name of the toolbar ("AdvToolBar5")
    const char *caption; // toolbar caption (rights editor)
    const char *button; // button caption
    const char *icon; // theme icon
    QStyle::StandardPixmap fallback;
};

struct RibbonPage
{
    const char *name; // "AdvPage2"
    const char *caption; // "Master"
    QVector<RibbonCommand> commands;
};

const QVector<RibbonPage> &ribbonPages();

// Toolbars added after users already had their rights rows. Such a user has no row for them,
// and a toolbar without a row keeps whatever it showed; these stay hidden unless a row of
// the user grants them.
const QStringList &grantedOnlyToolbars();

} // namespace lumbara
