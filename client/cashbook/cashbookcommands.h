#pragma once

namespace lumbara {

// Registers the windows of the "Keuangan" page: the receipts and disbursements entered by hand,
// the cash book, the journal, the ledger and the balance sheet.
void registerCashbookCommands();

} // namespace lumbara
