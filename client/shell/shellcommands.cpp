/*
 * Delegates registration of the shell's command windows to registerUserCommands() alone.
 */
#include "shell/shellcommands.h"

#include "shell/fotoritasuser.h"

namespace lumbara {

void registerShellCommands()
{
    registerUserCommands();
}

} // namespace lumbara
