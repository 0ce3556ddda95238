// The account and folder tests' data helpers (accounts, folders and transactions put in and
// read back, scripted message boxes), for the windows' tests as well.
#include "../ledger/LedgerData.cpp"
