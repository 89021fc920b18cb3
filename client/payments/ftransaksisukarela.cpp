/*
 * Builds the per-item payment window in its voluntary mode and adds no behaviour beyond that.
 */
#include "payments/ftransaksisukarela.h"

namespace lumbara {

Tftransaksisukarela::Tftransaksisukarela(WindowContext &context, PaymentDeskContext &desk,
                                         QWidget *parent)
    : Tftransaksiperitem(context, desk, true, parent)
{ }

} // namespace lumbara
