#pragma once

#include "data/datasetmodel.h"

#include <QVector>

#include <functional>

class QObject;
class QWidget;

namespace lumbara {

class Dataset;
class DataGrid;
class MoneyEdit;
class PaymentDeskContext;
class WindowContext;

// The obligation lists read with the names of their type, item and month beside the codes
// (jenispembayaran, uraianpembayaran, bulan); only tspembayaranpersiswa is written.
QString obligationSelect();

// A discount typed into an obligation grid is written at once, with total = besar - potongan,
// so the grid, its footer and the desk's remainders agree with the row stored. One the server
// refuses (above the bill, below 0, not whole rupiah, the bill below what is paid) is said in
// the error box and the grid shows the rows as stored again.
void postDiscountsAsTyped(Dataset *obligations, QObject *owner);

// The obligation grid of the payment windows: "Uraian Pembayaran", "Pembayaran|Besar",
// "Pembayaran|Potongan" (typed in and written at once) and "Pembayaran|Total".
DataGrid *obligationEditGrid(Dataset *obligations, QWidget *parent, QObject *owner);

// The paid list of the payment windows: "Tanggal", "Keterangan" (ket1) and "Total".
DataGrid *paidLinesGrid(Dataset *paid, QWidget *parent);

// "Potongan" of a payment window: the discount dialog over the shown student's obligations;
// `changed` (when given) runs once it closes, so what the window proposes follows the discount.
void openDiscounts(WindowContext &context, PaymentDeskContext &desk, QWidget *parent,
                   std::function<void()> changed = {});

// The amount a payment window is about to post: 0 or less is refused with a warning and the
// box gets the focus back.
bool isPayableAmount(MoneyEdit *besar);

// Runs a payment window's posting. When the server refuses it (another desk paid meanwhile,
// nothing owed) `reload` shows what the server holds now, and the refusal goes on to the error
// box; a reload that fails as well (the connection gone) adds no second box.
void postOrReload(const std::function<void()> &post, const std::function<void()> &reload);

} // namespace lumbara
