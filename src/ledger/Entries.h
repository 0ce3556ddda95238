// Income and expense records as their selection lists, their dialogs and plrtool work on
// them. Everything that differs between the two kinds is a row of values (EntryKindRow),
// so the list, the dialog's steps and the commands are written once.
//
// The kind's record table, FOLDER and the kind's accounts table must be open (the kind's
// openAll), as they are for the whole maintenance loop.
#pragma once

#include "AccountKind.h"
#include "data/Locale.h"
#include "data/Messages.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

struct EntryFields;

struct EntryColumn {
    std::string_view heading; // empty for the income list's last, unnamed column
    int width;                // pixels
    bool rightAligned;        // numbers: the amount, the check number
};

struct EntryKindRow {
    std::string_view name; // "income" or "expense"
    const AccountKindRow* accounts;
    const TransactionTableRow* records;

    // The record table (with its list tag selected), FOLDER and the accounts table, in
    // this order.
    void (*openAll)(Database&);
    void (*load)(Database&);
    void (*store)(Database&);
    void (*read)(Database&, const EntryFields&, const Locale&); // see ReadEntryFields

    // The list: its caption, client and grid sizes, its columns (the record number's among
    // them), the tag of its order, and the texts of the current record, one per column,
    // read from the table (not the buffer, so that a record whose date cannot be read
    // still shows: its date as stored).
    std::string_view listCaption;
    int listWidth, listHeight, gridWidth, gridHeight;
    std::span<const EntryColumn> columns;
    int recNoColumn;
    xbase::Tag4* (*listTag)(Database&);
    std::vector<std::string> (*cells)(Database&, const Locale&);
    xbase::Field4* (*archiveField)(Database&);

    // The buffer as a new record starts: today, no account, the filtered folder (-1 when
    // all folders are shown), amounts zero, texts empty.
    void (*start)(Database&, int folderFilter);
    // The buffer after "Add another" was answered Yes: amount, texts (and the check
    // number) cleared; date, account and folder kept.
    void (*clearForAnother)(Database&);

    std::string_view noAccountsMessage; // Save is disabled when the chart has no account
    std::string_view noFoldersMessage;
    std::string_view addAnotherMessage;
};

extern const EntryKindRow IncomeEntries;
extern const EntryKindRow ExpenseEntries;

// ---- The selection list -------------------------------------------------------------------

struct EntryList {
    std::vector<long> recNos; // in list order
    int current = 0;          // the row to start on
};

// The records of the folder filter (-1: all folders) that are not archived, in the list's
// order (by date; expenses of one date by account). The row of choice is current; with a
// choice below 1 the last row is, and with a choice not listed the first. Walks the
// record table with the list tag, reading only the folder and Archive of each record.
EntryList ListEntries(Database& db, const EntryKindRow& kind, int folderFilter, long choice);

// The cells of the listed record recNo, in column order. Leaves the table on the record and
// the buffer as it was.
std::vector<std::string> EntryCells(Database& db, const EntryKindRow& kind, long recNo,
                                    const Locale& locale);

// ---- The dialog -----------------------------------------------------------------------------

// Combo box items: the number field's text as stored (four characters, right-aligned), " - ",
// the description or name as stored; in tag order, live records only. Moves the table.
std::vector<std::string> AccountItems(Database& db, const AccountKindRow& kind);
std::vector<std::string> FolderItems(Database& db);

// The number an item starts with: its first four characters read as a whole number
// (ConversionError otherwise).
int ItemNumber(std::string_view item);

// The index of the item whose number is number; 0 (the first item) when none has it.
int ItemIndex(std::span<const std::string> items, int number);

// Loads record recNo into the buffer for editing.
void LoadEntry(Database& db, const EntryKindRow& kind, long recNo);

// The dialog's texts as typed. Texts are in the tables' code page. Income uses
// description; expenses use checkNo, payTo and memo.
struct EntryFields {
    std::string date;
    std::string amount;
    std::string accountItem; // the selected combo items; empty when none is selected
    std::string folderItem;
    std::string description;
    std::string checkNo;
    std::string payTo;
    std::string memo;
};

// Save's one guarded conversion: the fields read into the buffer, Archive cleared, the
// income's IncImp kept. The date is put into the century window here, so that a typed
// 29 February the window cannot hold fails before anything is written. Throws ConversionError,
// leaving the buffer as it was, when a field does not convert (no item selected, a bad date, an
// amount or check number that is no number or does not fit its field, a text longer than its
// field).
void ReadEntryFields(Database& db, const EntryKindRow& kind, const EntryFields& fields,
                     const Locale& locale);

// Writes the buffer: into record choice when it is above 0, else into a new record
// ("Unable to Add Record at this time . . . " and 0 when none can be added). Gives the
// saved record's number.
long SaveEntry(Database& db, const EntryKindRow& kind, long choice, MessageSink& messages);

// Marks record recNo deleted and sets PackOnExit, as one operation of the journal (it can
// be undone); a library error ends the program. After a failure to write, the record is as
// it was and the kind's tables are open again.
void DeleteEntry(Database& db, const EntryKindRow& kind, long recNo);

// The check number field's exit rule: the text read as a whole number (blanks before or
// after it allowed; ConversionError "'text' is not a valid integer value") and written back
// right-aligned in eight characters.
std::string CheckNumberExit(std::string_view text);

// The amount field shows red while its text holds a minus sign.
bool AmountLooksNegative(std::string_view text);

} // namespace plr
