#pragma once

#include "data/dberror.h"

#include <QAbstractButton>
#include <QObject>

#include <type_traits>

namespace lumbara {

// Connects a button's click to a handler of the window that runs inside guarded(): an error
// the handler raises ends in the standard error box and the handler ends there, so nothing
// escapes into the event loop.
//
//   connectGuarded(m_buttons->simpan(), this, &Tfmasteredit::simpan);
template<typename Receiver, typename Handler>
QMetaObject::Connection connectGuarded(QAbstractButton *button, Receiver *receiver, Handler handler)
{
    return QObject::connect(button, &QAbstractButton::clicked, receiver,
                            [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}

// The same for any signal (a grid's double click, a menu action ...); the signal's
// arguments are not passed on.
template<typename Sender, typename Signal, typename Receiver, typename Handler>
requires std::is_member_function_pointer_v<Signal> QMetaObject::Connection
connectGuarded(Sender *sender, Signal signal, Receiver *receiver, Handler handler)
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}

} // namespace lumbara
