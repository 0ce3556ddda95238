// A disk that fills up in the middle of a command, for the windows' tests as well.
#include "../ledger/WriteFault.cpp"
