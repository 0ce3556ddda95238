/*
 * Builds the account and folder confirmations by joining fixed pieces with the numbers and names
 * the caller supplies, and trims text. The numbers arrive already formatted as text, so nothing
 * here converts or checks them.
 */
#include "LedgerTexts.h"

namespace plr {

namespace {

// Joins the pieces in order into one string; an empty list gives an empty string.
std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces)
        text += piece;
    return text;
}

} // namespace

std::string AccountRenumberMessage(const AccountKindRow& kind, std::string_view oldNumber,
                                   std::string_view newNumber) {
    // E.g. oldNumber "5" and newNumber "12" give the kind's start text followed by "5 will be
    // moved to account number 12 AND Account Number 5 will no longer exist."
    return concat({kind.renumberMessageStart, oldNumber, " will be moved to account number ",
                   newNumber, " AND Account Number ", oldNumber, " will no longer exist."});
}

std::string AccountMergeMessage(const AccountKindRow& kind, std::string_view oldNumber,
                                std::string_view newNumber, std::string_view description) {
    // The two CR LF pairs leave one blank line between the heading and the body.
    return concat({"ACCOUNT NUMBER ", newNumber, " ALREADY EXISTS.", "\r\n", "\r\n",
                   "If you continue,", kind.mergeMessagePiece, oldNumber,
                   " will be merged into account ", newNumber, " which will be renamed to ",
                   description});
}

std::string FolderRenumberMessage(std::string_view oldNumber, std::string_view newNumber) {
    return concat({"FOLDER NUMBER CHANGED!\r\n\r\nIf you continue, all income and expenses in "
                   "folder ",
                   oldNumber, " will be assigned to folder number ", newNumber,
                   " AND Folder Number ", oldNumber, " will no longer exist."});
}

std::string FolderMergeMessage(std::string_view oldNumber, std::string_view newNumber,
                               std::string_view name) {
    return concat({"FOLDER NUMBER ", newNumber, " ALREADY EXISTS.", "\r\n", "\r\n",
                   "If you continue,", " all income and expenses in folder ", oldNumber,
                   " will be merged into folder number ", newNumber, " which will be renamed to ",
                   name});
}

std::string_view Trimmed(std::string_view text) {
    // As the platform trims: blanks and control characters.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // The result views the caller's text, so it must not outlive it; text that is all blanks gives
    // an empty view.
    return text;
}

} // namespace plr
