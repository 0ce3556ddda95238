/*
 * Implements the report document's row store and the page layout built from ordinary rows. Rows
 * keeps each finished row packed into large blocks and only the last row as editable strings.
 * NewLine encodes the previous row as it adds a new one, so SetCell, SetAttribute and the Mark
 * calls only ever touch the last row. StartReport must run before any NewLine, because it creates
 * the store with ColumnCount cells per row; FreeReport drops the store again. Page breaks, page
 * lines, titles and headings are written as plain cells, so readers see them as nothing more than
 * cells.
 */
#include "reports/ReportDocument.h"

#include "data/Convert.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace plr {

namespace {

// Blocks are at least 1 MiB; a row larger than that gets a block of exactly its own size.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// A row in its block: the kind, the date, then per cell its length and its bytes.
constexpr std::size_t kRowHeader = 1 + sizeof(std::int32_t);

// A cell's length is stored in two bytes, so a longer cell is refused with length_error rather
// than cut short.
std::uint16_t CellLength(std::size_t size) {
    if (size > 0xFFFF)
        throw std::length_error("report cell longer than 65535 characters");
    return static_cast<std::uint16_t>(size);
}

// The cell of a text placed by a letter at a column, such as "C20" + title.
std::string PlacedCell(char letter, int column, std::string_view text) {
    std::string cell(1, letter);
    cell += PadLeft(column, 2);
    cell += text;
    return cell;
}

} // namespace

// Every row but the last is encoded into large blocks of characters and found through one
// small reference; the last row stays a vector of texts, since the builders still write
// into it. Encoding it when the next row begins keeps every finished row immutable.
class ReportDocument::Rows {
  public:
    // last_ holds one string per column from the start; hasLast_ is false, so the first Add has
    // nothing to encode.
    explicit Rows(int columns) : columns_(columns), last_(columns) {}

    // Encodes the current last row before its strings are cleared for reuse; the new row starts as
    // Layout with date 0.
    void Add() {
        if (hasLast_)
            Encode();
        for (auto& cell : last_)
            cell.clear();
        lastKind_ = RowKind::Layout;
        lastDate_ = 0;
        hasLast_ = true;
    }

    std::string& LastCell(int column) { return last_.at(static_cast<std::size_t>(column)); }
    RowKind& LastKind() { return lastKind_; }
    std::int32_t& LastDate() { return lastDate_; }

    // The column is checked here, but the row is only checked by the document. The row index equal
    // to refs_.size() is the unencoded last row.
    std::string_view Cell(int column, int row) const {
        if (column < 0 || column >= columns_)
            throw std::out_of_range("report column out of range");
        if (static_cast<std::size_t>(row) == refs_.size())
            return last_[static_cast<std::size_t>(column)];
        // An encoded row is walked cell by cell: each cell is a two-byte length followed by its
        // bytes. For column 2, the lengths and bytes of cells 0 and 1 are skipped first.
        const char* p = Row(row) + kRowHeader;
        for (int c = 0; c < column; ++c)
            p += sizeof(std::uint16_t) + Length(p);
        return {p + sizeof(std::uint16_t), Length(p)};
    }

    RowKind Kind(int row) const {
        if (static_cast<std::size_t>(row) == refs_.size())
            return lastKind_;
        return static_cast<RowKind>(*Row(row));
    }

    std::int32_t Date(int row) const {
        if (static_cast<std::size_t>(row) == refs_.size())
            return lastDate_;
        std::int32_t date;
        // Copied rather than read through a cast, because the offset of a row in a block has no
        // alignment.
        std::memcpy(&date, Row(row) + 1, sizeof date);
        return date;
    }

    std::size_t MemoryUsed() const {
        // Capacities are counted, not sizes, so the unused tail of each block and each vector's
        // spare room are included.
        std::size_t bytes = refs_.capacity() * sizeof(Ref) + blocks_.capacity() * sizeof(Block);
        for (const Block& block : blocks_)
            bytes += block.capacity;
        for (const auto& cell : last_)
            bytes += cell.capacity();
        return bytes;
    }

  private:
    struct Ref {
        std::uint32_t block;
        std::uint32_t offset;
    };
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity;
        std::size_t used;
    };

    static std::size_t Length(const char* p) {
        std::uint16_t length;
        std::memcpy(&length, p, sizeof length);
        return length;
    }

    const char* Row(int row) const {
        // at() throws for an index past the encoded rows.
        const Ref& ref = refs_.at(static_cast<std::size_t>(row));
        return blocks_[ref.block].data.get() + ref.offset;
    }

    void Encode() {
        // The exact byte size of the row is computed first. For example, three cells of 4, 0 and 1
        // bytes take 5 + 3 × 2 + 5 = 16 bytes.
        std::size_t size = kRowHeader;
        for (const auto& cell : last_)
            size += sizeof(std::uint16_t) + cell.size();
        // A row that does not fit in the room left starts a new block; the tail of the old block
        // stays unused.
        if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
            std::size_t capacity = std::max(kBlockSize, size);
            blocks_.push_back({std::make_unique<char[]>(capacity), capacity, 0});
        }
        Block& block = blocks_.back();
        char* p = block.data.get() + block.used;
        // The block index and the offset are each stored in 32 bits.
        refs_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                         static_cast<std::uint32_t>(block.used)});
        *p++ = static_cast<char>(lastKind_);
        std::memcpy(p, &lastDate_, sizeof lastDate_);
        p += sizeof lastDate_;
        for (const auto& cell : last_) {
            std::uint16_t length = CellLength(cell.size());
            std::memcpy(p, &length, sizeof length);
            p += sizeof length;
            std::memcpy(p, cell.data(), cell.size());
            p += cell.size();
        }
        block.used += size;
    }

    int columns_;
    std::vector<Block> blocks_;
    std::vector<Ref> refs_;
    std::vector<std::string> last_;
    RowKind lastKind_ = RowKind::Layout;
    std::int32_t lastDate_ = 0;
    bool hasLast_ = false;
};

// Defaulted here, where Rows is a complete type, as std::unique_ptr<Rows> requires.
ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

void ReportDocument::StartReport(const ReportSetup& setup) {
    LinesPerPage = setup.linesPerPage;
    locale_ = setup.locale;
    today_ = setup.today;
    LastRow = -1;
    PageLine = -1;
    PageNumber = 0;
    RowDateFormat = ReportDateFormat(locale_);
    Titles.clear();
    CsvColumns.clear();
    // One heading row of ColumnCount empty strings. ColumnCodes below leaves out the attribute
    // column.
    HeadingRows.assign(1, std::vector<std::string>(static_cast<std::size_t>(ColumnCount)));
    ColumnCodes.assign(static_cast<std::size_t>(ColumnCount > 0 ? ColumnCount - 1 : 0), {});
    // ColumnCount must be set before this call; every row gets that many cells.
    rows_ = std::make_unique<Rows>(ColumnCount);
}

void ReportDocument::FreeReport() {
    HeadingRows.clear();
    ColumnCodes.clear();
    CsvColumns.clear();
    // After this, NewLine throws logic_error and the readers throw out_of_range until StartReport
    // runs again.
    rows_.reset();
    LastRow = -1;
}

void ReportDocument::NewLine() {
    if (!rows_)
        throw std::logic_error("report document not started");
    rows_->Add();
    ++LastRow;
    // PageLine counts the rows of the current page; CheckPage resets it to 0.
    ++PageLine;
}

void ReportDocument::AddTitles() {
    for (const std::string& title : Titles) {
        NewLine();
        // Each title row is centred on the middle column and made bold.
        SetCell(0, PlacedCell('C', ReportWidth / 2, title));
        SetAttribute("B");
    }
}

void ReportDocument::AddSubheading() {
    // A blank row, then the subheading in the next row.
    NewLine();
    NewLine();
    SetCell(0, "L00" + Subheading);
}

void ReportDocument::AddHeadingRows() {
    // A blank row comes before the headings.
    NewLine();
    for (const auto& heading : HeadingRows) {
        NewLine();
        // Heading cells past ColumnCount are ignored; a shorter heading row leaves the remaining
        // cells empty.
        for (int c = 0; c < ColumnCount && static_cast<std::size_t>(c) < heading.size(); ++c)
            SetCell(c, heading[static_cast<std::size_t>(c)]);
    }
}

bool ReportDocument::CheckPage(int need, bool withHeadings) {
    // The first call starts page 1, because PageNumber is 0; page 1 gets no EJECT row.
    if (PageNumber > 0 && need <= LinesPerPage)
        return false;
    ++PageNumber;
    if (PageNumber > 1) {
        // The rule goes on the row that is still last, the old page's final row, before the eject
        // row is added.
        if (withHeadings)
            SetAttribute("U");
        NewLine();
        SetCell(0, kEject);
    }
    // The header's NewLine calls that follow increase PageLine, so header rows count toward the
    // page.
    PageLine = 0;
    AddPageHeader(withHeadings);
    return true;
}

void ReportDocument::AddPageHeader(bool withHeadings) {
    NewLine();
    // Page number at the left; today's date, ending at ReportWidth, in a second cell; then a blank
    // row.
    SetCell(0, "L00Page " + std::to_string(PageNumber));
    SetCell(1, PlacedCell('R', ReportWidth, ShortDateText(today_, locale_)));
    NewLine();
    AddTitles();
    AddSubheading();
    if (withHeadings)
        AddHeadingRows();
}

void ReportDocument::SetCell(int column, std::string_view cell) {
    if (LastRow < 0)
        throw std::logic_error("report document has no row to write");
    // Refused here rather than when the next row begins, so the writer sees its own fault.
    CellLength(cell.size());
    rows_->LastCell(column).assign(cell);
}

void ReportDocument::WriteCell(int column, std::string_view text) {
    // at() throws for the attribute column and beyond, since ColumnCodes has ColumnCount - 1
    // entries.
    std::string cell = ColumnCodes.at(static_cast<std::size_t>(column));
    cell += text;
    SetCell(column, cell);
}

void ReportDocument::SetAttribute(std::string_view attribute) {
    SetCell(ColumnCount - 1, attribute);
}

void ReportDocument::MarkDataRow(DateTime date) {
    if (LastRow < 0)
        throw std::logic_error("report document has no row to mark");
    rows_->LastKind() = RowKind::Data;
    // Stored as whole days in 32 bits; for example, 45000.75 is kept as 45000.
    rows_->LastDate() = static_cast<std::int32_t>(std::floor(date));
}

void ReportDocument::MarkContinuationRow() {
    if (LastRow < 0)
        throw std::logic_error("report document has no row to mark");
    rows_->LastKind() = RowKind::Continuation;
}

std::string_view ReportDocument::Cell(int column, int row) const {
    // The row is checked against LastRow here, because Rows checks only the column.
    if (!rows_ || row < 0 || row > LastRow)
        throw std::out_of_range("report row out of range");
    return rows_->Cell(column, row);
}

RowKind ReportDocument::Kind(int row) const {
    if (!rows_ || row < 0 || row > LastRow)
        throw std::out_of_range("report row out of range");
    return rows_->Kind(row);
}

DateTime ReportDocument::RowDate(int row) const {
    if (!rows_ || row < 0 || row > LastRow)
        throw std::out_of_range("report row out of range");
    return rows_->Date(row);
}

std::size_t ReportDocument::MemoryUsed() const {
    return rows_ ? rows_->MemoryUsed() : 0;
}

// For example, "R40Total" gives 'R', 40, "Total". Non-digit characters among the two column
// characters are skipped, so a blank-padded column still reads. Any cell starting with 'E' counts
// as an eject. A cell of three characters or fewer has empty text.
CellParts SplitCell(std::string_view cell) {
    if (cell.empty())
        return {};
    char letter = cell[0];
    if (letter == 'E')
        return {'E', 0, {}};
    if (letter != 'L' && letter != 'R' && letter != 'C')
        return {};
    int column = 0;
    for (char c : cell.substr(1, 2)) {
        if (c >= '0' && c <= '9')
            column = column * 10 + (c - '0');
    }
    return {letter, column, cell.size() > 3 ? cell.substr(3) : std::string_view{}};
}

} // namespace plr
