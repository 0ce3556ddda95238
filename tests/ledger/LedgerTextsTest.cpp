/*
 * Checks the confirmation texts built from their pieces, the per-kind account rows, and Trimmed,
 * each against a literal written out in full. Every expected string spells out the CRLF pairs
 * between heading and body and the exact wording for each account kind, so any change in spacing
 * or punctuation fails a case.
 */
#include "ledger/LedgerTexts.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

TEST(LedgerTextsTest, ConfirmationsAreBuiltExactlyFromTheirPieces) {
    // built is computed when the array is set up; expected is the literal it must equal character
    // for character.
    struct Case {
        std::string built;
        std::string expected;
    };
    // Expense and income cases differ only in the words "expenses" and "income"; the merge with an
    // empty name shows the text ending right after "renamed to ".
    const Case cases[] = {
        {AccountRenumberMessage(ExpenseAccounts, "5", "12"),
         "ACCOUNT NUMBER CHANGED!\r\n\r\nIf you continue, all expenses in account 5 will be moved "
         "to account number 12 AND Account Number 5 will no longer exist."},
        {AccountRenumberMessage(IncomeAccounts, "30", "4"),
         "ACCOUNT NUMBER CHANGED!\r\n\r\nIf you continue, all income in account 30 will be moved "
         "to account number 4 AND Account Number 30 will no longer exist."},
        {AccountMergeMessage(ExpenseAccounts, "5", "7", "Supplies and fuel"),
         "ACCOUNT NUMBER 7 ALREADY EXISTS.\r\n\r\nIf you continue, all expenses in account 5 will "
         "be merged into account 7 which will be renamed to Supplies and fuel"},
        {AccountMergeMessage(IncomeAccounts, "6", "5", ""),
         "ACCOUNT NUMBER 5 ALREADY EXISTS.\r\n\r\nIf you continue, all income in account 6 will "
         "be merged into account 5 which will be renamed to "},
        {FolderRenumberMessage("2", "7"),
         "FOLDER NUMBER CHANGED!\r\n\r\nIf you continue, all income and expenses in folder 2 will "
         "be assigned to folder number 7 AND Folder Number 2 will no longer exist."},
        {FolderMergeMessage("3", "1", "Main office"),
         "FOLDER NUMBER 1 ALREADY EXISTS.\r\n\r\nIf you continue, all income and expenses in "
         "folder 3 will be merged into folder number 1 which will be renamed to Main office"},
    };
    // EXPECT_EQ keeps going after a mismatch, so one run reports every wrong text.
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

TEST(LedgerTextsTest, TheKindsDifferOnlyByTheirRows) {
    // Addresses are compared, so AccountKindOf must return a reference to one of the two shared
    // rows rather than a copy.
    EXPECT_EQ(&AccountKindOf("E"), &ExpenseAccounts);
    EXPECT_EQ(&AccountKindOf("I"), &IncomeAccounts);
    EXPECT_EQ(&AccountKindOf(""), &IncomeAccounts); // anything but "E" means income
    EXPECT_EQ(ExpenseAccounts.deleteWarning,
              "WARNING: All expenses assigned to this account will be deleted.\r\n\r\n"
              "ARE YOU SURE YOU WANT TO DELETE THIS ACCOUNT?");
    EXPECT_EQ(IncomeAccounts.deleteWarning,
              "WARNING: All income assigned to this account will be deleted.\r\n\r\n"
              "ARE YOU SURE YOU WANT TO DELETE THIS ACCOUNT?");
    EXPECT_EQ(ExpenseAccounts.flagCaption, "Tax Deductible");
    EXPECT_EQ(IncomeAccounts.flagCaption, "Taxable");
    EXPECT_EQ(ExpenseAccounts.flagHeading, "Deduct");
    EXPECT_EQ(IncomeAccounts.flagHeading, "Taxable");
}

// A trailing tab is dropped like a blank, and an all-blank or empty input both yield an empty
// string.
TEST(LedgerTextsTest, TrimmedDropsBlanksAndControlCharactersAtTheEnds) {
    EXPECT_EQ(Trimmed("  Main office \t"), "Main office");
    EXPECT_EQ(Trimmed("   "), "");
    EXPECT_EQ(Trimmed(""), "");
}

} // namespace
} // namespace plr
