// The ledger tests' data helpers (accounts and folders put in, the soundness of the files,
// scripted message boxes), for the bulk operations' tests as well.
#include "../ledger/LedgerData.cpp"
