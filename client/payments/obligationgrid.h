#pragma once

#include "data/datasetmodel.h"

#include <QVector>

class QObject;
class QWidget;

namespace lumbara {

class Dataset;
class DataGrid;

// The obligation lists read with the names of their type, item and month beside the codes
// (jenispembayaran, uraianpembayaran, bulan); only tspembayaranpersiswa is written.
QString obligationSelect();

// A discount typed into an obligation grid is written at once, with total = besar - potongan,
// so the grid, its footer and the desk's remainders agree with the row stored.
void postDiscountsAsTyped(Dataset *obligations, QObject *owner);

// The obligation grid of the payment windows: "Uraian Pembayaran", "Pembayaran|Besar",
// "Pembayaran|Potongan" (typed in and written at once) and "Pembayaran|Total".
DataGrid *obligationEditGrid(Dataset *obligations, QWidget *parent, QObject *owner);

// The paid list of the payment windows: "Tanggal", "Keterangan" (ket1) and "Total".
DataGrid *paidLinesGrid(Dataset *paid, QWidget *parent);

} // namespace lumbara
