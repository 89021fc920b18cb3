/*
 * Fills the command registry by calling two registration functions in turn.
 */
#include "clientwindows.h"

#include "fotoritasuser.h"
#include "mastercommands.h"

namespace lumbara {

void registerAllWindows()
{
    registerMasterCommands();
    registerUserCommands();
}

} // namespace lumbara
