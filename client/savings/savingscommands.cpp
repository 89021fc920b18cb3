/*
 * Fills the command registry with the savings windows. Two names lead to Tftabungan in its Debet
 * or Kredit kind, three to Tfrekaptabungan in one of its modes. Nothing opens here:
 * Tfmain::runCommand() fetches a factory later and calls it with itself as context and parent.
 */
#include "savings/savingscommands.h"

#include "context/commands.h"
#include "savings/frekaptabungan.h"
#include "savings/ftabungan.h"

namespace lumbara {

void registerSavingsCommands()
{
    const struct
    {
        const char *command;
        std::function<QDialog *(WindowContext &, QWidget *)> make;
    } windows[] = {
        {"AdvToolBar16",
         [](WindowContext &c, QWidget *p) { return new Tftabungan(c, Tftabungan::Debet, p); }},
        {"AdvToolBar17",
         [](WindowContext &c, QWidget *p) { return new Tftabungan(c, Tftabungan::Kredit, p); }},
        {"AdvToolBar18",
         [](WindowContext &c, QWidget *p) {
             return new Tfrekaptabungan(c, Tfrekaptabungan::Semua, p);
         }},
        {"AdvToolBar19",
         [](WindowContext &c, QWidget *p) {
             return new Tfrekaptabungan(c, Tfrekaptabungan::PerSiswa, p);
         }},
        {"AdvToolBar47",
         [](WindowContext &c, QWidget *p) {
             return new Tfrekaptabungan(c, Tfrekaptabungan::PemilikSaldo, p);
         }},
    };
    // Each name must match a toolbar of ribbonPages() exactly, since the ribbon button looks its
    // command up by that string.
    for (const auto &w : windows)
        registerCommand(QLatin1String(w.command), w.make);
}

} // namespace lumbara
