#pragma once

#include "payments/ftransaksiperitem.h"

namespace lumbara {

// "Transaksi Sukarela": a voluntary contribution of the desk's student for a type and item;
// the remainder of the item's obligation is proposed when there is one, any amount is taken
// and every payment numbered.
class Tftransaksisukarela : public Tftransaksiperitem
{
    Q_OBJECT
public:
    Tftransaksisukarela(WindowContext &context, PaymentDeskContext &desk,
                        QWidget *parent = nullptr);
};

} // namespace lumbara
