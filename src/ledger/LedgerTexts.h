// The fixed texts of the account and folder dialogs, and the confirmations built from
// pieces and the numbers concerned. The dialogs and plrtool show exactly these.
#pragma once

#include "AccountKind.h"

#include <string>
#include <string_view>

namespace plr {

// A dialog's one guarded conversion of all its fields failed.
inline constexpr std::string_view ConversionFailedMessage =
    "Data Conversion Error. Please check values and try again";
inline constexpr std::string_view AccountNumberZeroMessage =
    "Account Number must be greater than zero.";
inline constexpr std::string_view AccountExistsMessage =
    "Account number already exists.  Please enter a different number.";
inline constexpr std::string_view AddRecordFailedMessage =
    "Unable to Add Record at this time . . . ";
inline constexpr std::string_view AddAnotherAccountMessage = "Add another account?";
inline constexpr std::string_view AddAnotherFolderMessage = "Add another folder?";
inline constexpr std::string_view FolderDeleteWarning =
    "WARNING: All income and expenses assigned to this folder will be deleted.\r\n\r\n"
    "ARE YOU SURE YOU WANT TO DELETE THIS FOLDER?";

// The numbers are the texts the user sees: the old one as loaded, in decimal, the new one
// as typed (trimmed); the description or name is the trimmed text typed in the dialog.
std::string AccountRenumberMessage(const AccountKindRow& kind, std::string_view oldNumber,
                                   std::string_view newNumber);
std::string AccountMergeMessage(const AccountKindRow& kind, std::string_view oldNumber,
                                std::string_view newNumber, std::string_view description);
std::string FolderRenumberMessage(std::string_view oldNumber, std::string_view newNumber);
std::string FolderMergeMessage(std::string_view oldNumber, std::string_view newNumber,
                               std::string_view name);

// The text without the blanks and control characters at either end.
std::string_view Trimmed(std::string_view text);

} // namespace plr
