#include "payments/obligationgrid.h"

#include "data/dataset.h"
#include "data/dberror.h"

namespace lumbara {

QString obligationSelect()
{
    return QStringLiteral("select t.*, j.jenispembayaran, u.uraianpembayaran, b.bulan "
                          "from tspembayaranpersiswa t "
                          "left join tmjenispembayaran j on j.kode=t.kodejenispembayaran "
                          "left join tmuraianpembayaran u on u.kode=t.kodeuraianpembayaran "
                          "left join tmbulan b on b.kode=t.kodebulan ");
}

void postDiscountsAsTyped(Dataset *obligations, QObject *owner)
{
    auto posting = std::make_shared<bool>(false);
    QObject::connect(obligations, &Dataset::rowChanged, owner, [obligations, posting](int) {
        if (*posting || obligations->state() != Dataset::Edit)
            return;
        *posting = true;
        guarded([obligations] {
            try {
                obligations->setValue(
                    QStringLiteral("total"),
                    obligations->value(QStringLiteral("besar")).toDouble()
                        - obligations->value(QStringLiteral("potongan")).toDouble());
                obligations->post();
            } catch (...) {
                // What the server refused is not shown as stored.
                obligations->cancel();
                throw;
            }
        });
        *posting = false;
    });
}

} // namespace lumbara
