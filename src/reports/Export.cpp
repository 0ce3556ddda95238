/*
 * Turns a report document into aligned text, tab-delimited text or CSV, and sends it to a stream
 * or to a file. Each row's line is appended to one growing buffer, by AppendTextLine for the two
 * text modes or by AppendCsvRecord for CSV. CSV writes only data rows, after a header line of the
 * CSV column headings. WriteChunks hands that buffer to a sink whenever it reaches the chunk size,
 * and once more at the end. WriteReport's sink writes to an ostream; ExportReportToFile's sink
 * writes to a file descriptor, and the file is removed again when a write or the close fails.
 */
#include "reports/Export.h"

#include "data/Cp1252.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace plr {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Lines gather in one buffer that goes out whenever it holds this much.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

using ChunkSink = std::function<bool(std::string_view)>;

// Cells with any other letter carry no placed text, and no mode ever writes them.
bool IsPlacedText(char letter) {
    return letter == 'L' || letter == 'R' || letter == 'C';
}

// The column where a cell's text begins: L texts begin at the cell's column, R texts end there and
// C texts are centred on it, with a negative start clamped to zero. For example, "R50" holding
// "Credit" (6 characters) starts at 44, and "C10" holding "Total" (5 characters) starts at 10 - 2
// = 8.
std::size_t StartColumn(const CellParts& parts) {
    // Signed, so that the subtraction may go below zero before the clamp.
    const auto length = static_cast<long>(parts.text.size());
    long start = parts.column;
    if (parts.letter == 'R')
        start -= length;
    else if (parts.letter == 'C')
        start -= length / 2;
    return start > 0 ? static_cast<std::size_t>(start) : 0;
}

// Appends the row's line to out, which may already hold earlier lines: the line starts at
// out's current end. The attribute cell is never written.
void AppendTextLine(std::string& out, const ReportDocument& doc, int row, ExportMode mode) {
    // Start columns are measured from here, not from the start of out.
    const std::size_t lineStart = out.size();
    for (int column = 0; column < doc.ColumnCount - 1; ++column) {
        const CellParts parts = SplitCell(doc.Cell(column, row));
        if (!IsPlacedText(parts.letter))
            continue;
        // A tab goes only between texts, never before the first placed text of a line.
        if (mode == ExportMode::TabDelimited) {
            if (out.size() > lineStart)
                out += '\t';
        } else {
            // Blanks pad the line up to the start column. When an earlier text already reaches
            // past that column, the next text follows it directly, so overlapping texts run
            // together instead of overwriting each other. For example, after "Date" at column 0,
            // an L10 text gets 6 blanks before it.
            const std::size_t start = lineStart + StartColumn(parts);
            if (out.size() < start)
                out.append(start - out.size(), ' ');
        }
        out += parts.text;
    }
}

// ---- CSV

std::string_view TrimBlanks(std::string_view text) {
    // Only blanks are stripped, at both ends, so "  12.50 " gives "12.50"; an all-blank text gives
    // the empty view.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view CellText(const ReportDocument& doc, int column, int row) {
    const CellParts parts = SplitCell(doc.Cell(column, row));
    return IsPlacedText(parts.letter) ? TrimBlanks(parts.text) : std::string_view{};
}

std::string IsoDate(DateTime date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// The same column's text in the following row, but only when that row is a continuation row; past
// LastRow, or for any other row kind, the text is empty.
std::string ContinuationText(const ReportDocument& doc, int column, int row) {
    const int next = row + 1;
    if (next > doc.LastRow || doc.Kind(next) != RowKind::Continuation)
        return {};
    return std::string(CellText(doc, column, next));
}

std::string CsvValue(const ReportDocument& doc, const CsvColumn& csv, int row) {
    switch (csv.type) {
    case CsvColumn::Type::Text:
        return std::string(CellText(doc, csv.column, row));
    case CsvColumn::Type::Amount:
        return PlainAmount(CellText(doc, csv.column, row), doc.locale());
    case CsvColumn::Type::Date:
        // A row with a nonzero RowDate gives that date as YYYY-MM-DD, whatever the cell shows; a
        // row without one falls back to the cell's text.
        if (doc.RowDate(row) != 0)
            return IsoDate(doc.RowDate(row));
        return std::string(CellText(doc, csv.column, row));
    case CsvColumn::Type::Continuation:
        return ContinuationText(doc, csv.column, row);
    }
    return {};
}

// Bytes of 0x80 and above are non-ASCII CP1252 characters that need converting to UTF-8.
bool IsPlainAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == ',' || c == '"' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

// The field in UTF-8, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view cp1252) {
    if (IsPlainAscii(cp1252)) { // most fields: nothing to convert or quote
        out += cp1252;
        return;
    }
    const std::string text = Cp1252ToUtf8(cp1252);
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    // Each quote inside the field is doubled, so a"b is written as "a""b".
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvHeader(std::string& out, const ReportDocument& doc) {
    for (std::size_t i = 0; i < doc.CsvColumns.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendCsvField(out, doc.CsvColumns[i].heading);
    }
}

void AppendCsvRecord(std::string& out, const ReportDocument& doc, int row) {
    for (std::size_t i = 0; i < doc.CsvColumns.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendCsvField(out, CsvValue(doc, doc.CsvColumns[i], row));
    }
}

// ---- Writing

// Every line goes into one buffer that the sink gets whenever it is full, and at the end.
// False when the sink refused a chunk.
bool WriteChunks(const ReportDocument& doc, ExportMode mode, const ChunkSink& sink) {
    // The room beyond the chunk size holds the line that crosses it.
    std::string chunk;
    chunk.reserve(kChunkSize + 4096);
    // Ends the line, then sends and empties the buffer once it holds at least kChunkSize bytes. It
    // returns false when the sink refuses a chunk, and that stops the writing.
    auto endLine = [&] {
        chunk += kLineEnd;
        if (chunk.size() < kChunkSize)
            return true;
        const bool written = sink(chunk);
        chunk.clear();
        return written;
    };
    if (mode == ExportMode::Csv) {
        // A CSV document without CSV columns writes nothing, not even a header, and counts as
        // written.
        if (doc.CsvColumns.empty())
            return true;
        AppendCsvHeader(chunk, doc);
        if (!endLine())
            return false;
    }
    for (int row = 0; row <= doc.LastRow; ++row) {
        if (mode == ExportMode::Csv) {
            if (doc.Kind(row) != RowKind::Data)
                continue;
            AppendCsvRecord(chunk, doc, row);
        } else {
            AppendTextLine(chunk, doc, row, mode);
        }
        if (!endLine())
            return false;
    }
    // Sends the last partial chunk only when it holds something.
    return chunk.empty() || sink(chunk);
}

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// write may take fewer bytes than it is given, so the loop sends the rest. An interrupted call is
// retried, and a write of zero bytes is reported as EIO so the loop cannot spin.
bool WriteAll(int fd, std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = SystemReason(written < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Only a file is replaced: a device or a directory of that name is never deleted.
void RemoveFile(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status makes a link be removed itself rather than its target. Errors are ignored,
    // and open then reports any problem.
    const auto status = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
        std::filesystem::remove(file, ec);
}

} // namespace

ExportDialogSettings DialogSettings(ExportMode mode) {
    switch (mode) {
    case ExportMode::AlignedText:
        return {"Text files (*.txt)|*.TXT", "txt"};
    case ExportMode::TabDelimited:
        return {"Delimited files (*.asc)|*.ASC", "asc"};
    case ExportMode::Csv:
        return {"CSV files (*.csv)|*.CSV", "csv"};
    }
    return {};
}

std::string ExportLine(const ReportDocument& doc, int row, ExportMode mode) {
    std::string line;
    if (mode != ExportMode::Csv)
        AppendTextLine(line, doc, row, mode);
    else if (doc.Kind(row) == RowKind::Data)
        AppendCsvRecord(line, doc, row);
    return line;
}

void WriteReport(const ReportDocument& doc, ExportMode mode, std::ostream& out) {
    // The sink stops the writing at the first chunk the stream fails on; the caller sees the
    // failure only in the stream's state.
    WriteChunks(doc, mode, [&out](std::string_view chunk) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        return out.good();
    });
}

bool ExportReportToFile(const ReportDocument& doc, ExportMode mode,
                        const std::filesystem::path& file, std::string& error) {
    // The file is removed first, so open creates a fresh file instead of writing through a link.
    RemoveFile(file);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemReason(errno);
        return false;
    }
    bool written =
        WriteChunks(doc, mode, [&](std::string_view chunk) { return WriteAll(fd, chunk, error); });
    // A close error is reported only when the writes succeeded, so the first error stays in error.
    if (::close(fd) != 0 && written) {
        error = SystemReason(errno);
        written = false;
    }
    if (!written)
        RemoveFile(file);
    return written;
}

// With '.' as the thousands separator and ',' as the decimal separator, "1.234,50" becomes
// "1234.50".
std::string PlainAmount(std::string_view amount, const Locale& locale) {
    std::string number;
    for (const char c : amount) {
        if (c == ' ' || c == locale.thousandsSeparator)
            continue;
        number += c == locale.decimalSeparator ? '.' : c;
    }
    return number;
}

} // namespace plr
