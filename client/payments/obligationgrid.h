#pragma once

#include "data/datasetmodel.h"

#include <QVector>

class QObject;

namespace lumbara {

class Dataset;

// The obligation lists read with the names of their type, item and month beside the codes
// (jenispembayaran, uraianpembayaran, bulan); only tspembayaranpersiswa is written.
QString obligationSelect();

// A discount typed into an obligation grid is written at once, with total = besar - potongan,
// so the grid, its footer and the desk's remainders agree with the row stored.
void postDiscountsAsTyped(Dataset *obligations, QObject *owner);

} // namespace lumbara
