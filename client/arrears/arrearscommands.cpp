/*
 * Ties seven toolbar commands to two dialog classes, where the kind passed to the constructor
 * decides what the dialog lists.
 */
#include "arrears/arrearscommands.h"

#include "arrears/frekappembayaran.h"
#include "arrears/ftunggakanpembayaran.h"
#include "context/commands.h"

namespace lumbara {

void registerArrearsCommands()
{
    using T = Tftunggakanpembayaran;
    using R = Tfrekappembayaran;
    // The table is gone after the call, but nothing in it is needed later: the lambdas capture
    // nothing and the command names are literals. A dialog made with a parent is deleted by that
    // parent.
    const struct
    {
        const char *command;
        std::function<QDialog *(WindowContext &, QWidget *)> make;
    } windows[] = {
        {"AdvToolBar14", [](WindowContext &c, QWidget *p) { return new T(c, T::Bulanan, p); }},
        {"AdvToolBar15", [](WindowContext &c, QWidget *p) { return new T(c, T::Angsuran, p); }},
        {"AdvToolBar36", [](WindowContext &c, QWidget *p) { return new T(c, T::PerItem, p); }},
        {"AdvToolBar37", [](WindowContext &c, QWidget *p) { return new T(c, T::Sukarela, p); }},
        {"AdvToolBar38", [](WindowContext &c, QWidget *p) { return new R(c, R::Bulanan, p); }},
        {"AdvToolBar39", [](WindowContext &c, QWidget *p) { return new R(c, R::Angsuran, p); }},
        {"AdvToolBar40", [](WindowContext &c, QWidget *p) { return new R(c, R::PerItem, p); }},
    };
    for (const auto &w : windows)
        registerCommand(QLatin1String(w.command), w.make);
}

} // namespace lumbara
