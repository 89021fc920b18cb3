/*
 * Binds each toolbar command name to a function that creates its dialog; several commands share
 * one class and differ only in the kind passed to it.
 */
#include "cashbook/cashbookcommands.h"

#include "cashbook/fbukukas.h"
#include "cashbook/finputkasmasuk1.h"
#include "context/commands.h"

namespace lumbara {

void registerCashbookCommands()
{
    const struct
    {
        const char *command;
        // Called with the context and parent when a window is wanted, so registering creates no
        // dialogs. The lambdas capture nothing and stay valid after this local table is gone.
        std::function<QDialog *(WindowContext &, QWidget *)> make;
    } windows[] = {
        {"AdvToolBar20",
         [](WindowContext &c, QWidget *p) {
             return new Tfinputkasmasuk1(c, Tfinputkasmasuk1::Masuk, p);
         }},
        {"AdvToolBar22",
         [](WindowContext &c, QWidget *p) {
             return new Tfinputkasmasuk1(c, Tfinputkasmasuk1::Keluar, p);
         }},
        {"AdvToolBar23",
         [](WindowContext &c, QWidget *p) { return new Tfbukukas(c, Tfbukukas::BukuKas, p); }},
        {"AdvToolBar24",
         [](WindowContext &c, QWidget *p) { return new Tfbukukas(c, Tfbukukas::Jurnal, p); }},
        {"AdvToolBar28",
         [](WindowContext &c, QWidget *p) { return new Tfbukukas(c, Tfbukukas::BukuBesar, p); }},
        {"AdvToolBar29",
         [](WindowContext &c, QWidget *p) { return new Tfbukukas(c, Tfbukukas::Neraca, p); }},
    };
    for (const auto &w : windows)
        registerCommand(QLatin1String(w.command), w.make);
}

} // namespace lumbara
