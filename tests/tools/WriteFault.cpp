// A disk that fills up part way through an import.
#include "../ledger/WriteFault.cpp"
