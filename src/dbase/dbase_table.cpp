#include "dbase/dbase_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "base/error.h"
#include "base/little_endian.h"
#include "base/text.h"
#include "dbase/ndx_index.h"

namespace dbase {

namespace le = base::le;

namespace {

// File header.
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kDateOffset = 1;  // year - 1900, month, day
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kHeaderSizeOffset = 8;
constexpr std::size_t kRecordSizeOffset = 10;
constexpr std::size_t kLanguageOffset = 29;
constexpr std::size_t kFileHeaderSize = 32;
// Field descriptors follow, one per field, then the terminator byte.
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameSize = 11;  // at most 10 characters and a 00
constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;
static_assert(kDecimalsOffset < kDescriptorSize && kNameOffset + kNameSize == kTypeOffset);

constexpr std::uint8_t kVersion = 0x03;        // dBASE III, no memo file
constexpr std::uint8_t kLanguageCp437 = 0x01;  // readers then decode text as code page 437
constexpr std::uint8_t kHeaderEnd = 0x0D;
constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::uint8_t kValidRecord = ' ';

std::string text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The value of a numeric field as dBASE's VAL reads it: blanks, a sign, digits, a fraction;
// whatever follows ends it, and nothing readable ("", "*****") is 0.
double value_of(std::span<const std::uint8_t> text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  double value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = value * 10 + (text[at] - '0');
  if (at < text.size() && text[at] == '.') {
    // For " -12.50" the digits give 12, the fraction adds 5 * 0.1 and 0 * 0.01, and the sign makes
    // it -12.5.
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
      value += (text[at] - '0') * scale;
  }
  return negative ? -value : value;
}

// Blank (dBASE's empty value), or a number with blanks around: an optional sign, digits, an
// optional fraction. Asterisks (a number too wide when stored) and other text are not.
bool is_number_or_blank(std::span<const std::uint8_t> text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at == text.size()) return true;
  if (text[at] == '-' || text[at] == '+') ++at;
  // Digits on both sides of the point count together: "12." and ".5" pass, while "-" or "." alone
  // has none and fails.
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) ++digits;
  if (at < text.size() && text[at] == '.')
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) ++digits;
  while (at < text.size() && text[at] == ' ') ++at;
  return digits > 0 && at == text.size();
}

// Refuses a layout that the file format or this class could not hold, before any file is touched.
// Other methods rely on these rules, such as a logical field being one byte wide.
void check_layout(const DbaseLayout& layout) {
  auto bad = [](const std::string& what) {
    throw base::Error("table layout: " + what, base::GenCode::kArgument, "open table");
  };
  if (layout.fields.empty()) bad("no fields");
  // Each record begins with one flag byte before its first field.
  std::size_t record_size = 1;
  bool key_found = false;
  for (const DbaseField& f : layout.fields) {
    if (f.name.empty() || f.name.size() >= kNameSize || base::upper(f.name) != f.name)
      bad("field name \"" + f.name + "\"");
    // A numeric field with decimals also needs room for a digit and the point: width 5 with 2
    // decimals fits "12.34", while width 4 with 3 decimals is refused, since 3 + 2 is more than 4.
    if ((f.type != 'C' && f.type != 'N' && f.type != 'L') || f.width == 0 ||
        (f.type == 'L' && f.width != 1) || (f.type != 'N' && f.decimals != 0) ||
        (f.type == 'N' && f.decimals > 0 && f.decimals + 2 > f.width))
      bad("field " + f.name);
    record_size += f.width;
    if (f.name == layout.key_field) key_found = f.type == 'N';
  }
  // The header stores the record size in 16 bits, so 65,535 bytes is the most a record can take.
  if (record_size > std::numeric_limits<std::uint16_t>::max()) bad("records too long");
  if (!key_found) bad("no numeric field " + layout.key_field + " to index");
}

// A refusal of the tool's own (a symbolic link it does not follow) has no system error number
// to report: the description says it.
std::string described(std::string what, const platform::FsError& error) {
  if (error.reason != nullptr) what += ": " + platform::cause_text(error);
  return what;
}

}  // namespace

// Checks the layout and works out the offset of each field without touching the disk; create and
// open do the rest. The file system and clock are kept as pointers, which permits the defaulted
// move assignment, and both must outlive the table.
DbaseTable::DbaseTable(platform::FileSystem& fs, const DbaseFiles& files, const DbaseLayout& layout,
                       platform::Clock& clock, TableMode mode)
    : fs_(&fs), clock_(&clock), mode_(mode), files_(files) {
  check_layout(layout);
  for (const DbaseField& f : layout.fields) {
    if (f.name == layout.key_field) key_field_ = fields_.size();
    fields_.push_back({f, record_size_});
    record_size_ += f.width;
  }
}

DbaseTable::DbaseTable(DbaseTable&&) noexcept = default;
DbaseTable& DbaseTable::operator=(DbaseTable&&) noexcept = default;
// Nothing is written on destruction: changes that close has not written are dropped.
DbaseTable::~DbaseTable() = default;

DbaseTable DbaseTable::create(platform::FileSystem& fs, const DbaseFiles& files,
                              const DbaseLayout& layout, platform::Clock& clock, TableMode mode) {
  DbaseTable table(fs, files, layout, clock, mode);
  // A table is never replaced by an empty one: its records may be all that is left of them.
  // Where another process has just created one, the new table does not take the name either.
  const platform::Existence present = fs.exists(files.table);
  // A check that fails is reported, not taken for absence.
  if (present.cannot_tell())
    throw base::Error("Cannot create " + files.table, base::GenCode::kCreate, "create table",
                      present.error.os_code);
  if (present.yes()) {
    // The table is refused either way; trying to open it only tells whether another process has
    // it, for a more exact message.
    const auto old = fs.open_exclusive(files.table);
    if (!old && old.error().in_use())
      throw base::Error(files.table + " is in use by another process", base::GenCode::kShared,
                        "create table");
    throw base::Error(files.table + " exists already", base::GenCode::kCreate, "create table");
  }
  // Both marks are set although there are no records yet, so that write_changes produces an empty
  // table and its index.
  table.table_changed_ = table.index_changed_ = true;
  // In preview mode nothing is written and there is no hold, so a later close returns at once.
  if (mode == TableMode::kUpdate) table.hold_ = table.write_changes(platform::Naming::kNew);
  return table;
}

DbaseTable DbaseTable::open(platform::FileSystem& fs, const DbaseFiles& files,
                            const DbaseLayout& layout, platform::Clock& clock, TableMode mode) {
  DbaseTable table(fs, files, layout, clock, mode);
  auto held = fs.open_exclusive(files.table);
  if (!held) {
    if (held.error().in_use())
      throw base::Error(files.table + " is in use by another process", base::GenCode::kShared,
                        "open table", held.error().os_code);
    throw base::Error(described("Cannot open " + files.table, held.error()), base::GenCode::kOpen,
                      "open table", held.error().os_code);
  }
  table.hold_ = std::move(*held);
  table.read_table();
  table.check_index();
  if (table.index_changed_) {
    table.index_rebuilt_ = true;
    if (mode == TableMode::kUpdate) table.write_changes();
  }
  return table;
}

[[noreturn]] void DbaseTable::damaged(const std::string& what) const {
  throw base::Error(files_.table + " is damaged: " + what, base::GenCode::kCorruption,
                    "open table");
}

void DbaseTable::read_table() {
  platform::File& file = *hold_;
  const auto size_found = file.size();
  if (!size_found)
    throw base::Error("Cannot read " + files_.table, base::GenCode::kRead, "open table",
                      size_found.error().os_code);
  const std::uint64_t size = *size_found;
  std::vector<std::uint8_t> header(kFileHeaderSize);
  if (size < kFileHeaderSize) damaged("shorter than a table header");
  auto read_exactly = [&](std::span<std::uint8_t> into) {
    const auto arrived = file.read(into);
    if (!arrived || *arrived != into.size())
      throw base::Error("Cannot read " + files_.table, base::GenCode::kRead, "open table",
                        arrived ? 0 : arrived.error().os_code);
  };
  read_exactly(header);
  if (header[kVersionOffset] != kVersion) damaged("not a dBASE III table without memo file");
  const std::uint32_t count = le::get_u32(header, kCountOffset);
  const std::uint16_t header_size = le::get_u16(header, kHeaderSizeOffset);
  const std::uint16_t record_size = le::get_u16(header, kRecordSizeOffset);

  // Our fields, then the terminator; some writers add a 00 after it, which the header size counts.
  const std::size_t descriptors_end = kFileHeaderSize + fields_.size() * kDescriptorSize;
  if (header_size <= descriptors_end || header_size > size)
    damaged("header size " + std::to_string(header_size) + " does not fit its fields");
  header.resize(header_size);
  read_exactly(std::span(header).subspan(kFileHeaderSize));
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const auto d = std::span<const std::uint8_t>(header).subspan(
        kFileHeaderSize + i * kDescriptorSize, kDescriptorSize);
    const DbaseField& want = fields_[i];
    if (d[0] == kHeaderEnd)
      damaged("it has " + std::to_string(i) + " fields, not " + std::to_string(fields_.size()));
    std::string name = text_of(d.subspan(kNameOffset, kNameSize));
    name.erase(std::min(name.find('\0'), name.find_last_not_of(' ') + 1));
    if (base::upper(name) != want.name || d[kTypeOffset] != static_cast<std::uint8_t>(want.type) ||
        d[kWidthOffset] != want.width || d[kDecimalsOffset] != want.decimals)
      damaged("field " + std::to_string(i + 1) + " is not " + want.name + " " + want.type + " " +
              std::to_string(want.width) + "." + std::to_string(want.decimals));
  }
  if (header[descriptors_end] != kHeaderEnd)
    damaged("it has more than " + std::to_string(fields_.size()) + " fields");
  if (record_size != record_size_)
    damaged("record size " + std::to_string(record_size) + ", not " + std::to_string(record_size_));
  // A few bytes after the counted records (the end-of-file mark) are harmless; a missing record
  // is not, nor is a whole record the header does not count: the table is written in full each
  // time, so a count that disagrees either way means that it was not written as it is now.
  const std::uint64_t complete = (size - header_size) / record_size_;
  if (complete < count)
    damaged("it holds " + std::to_string(complete) + " of the " + std::to_string(count) +
            " records its header counts");
  if (complete > count)
    damaged("its header counts " + std::to_string(count) + " of the " + std::to_string(complete) +
            " records it holds");

  records_.resize(static_cast<std::size_t>(count) * record_size_);
  read_exactly(records_);
  // A key that reads as no number would sort as 0 and never match its record again.
  const Field& key = fields_[key_field_];
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!is_number_or_blank(
            std::span(records_).subspan((r - 1) * record_size_ + key.offset, key.width)))
      damaged("record " + std::to_string(r) + ": " + key.name + " is not a number");
  }
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), 1u);
  order_sorted_ = false;
  sort_order();
}

void DbaseTable::check_index() {
  const std::uint32_t count = record_count();
  // A sound index for `count` records has far fewer pages than this; reading a huge file
  // that cannot be one would only waste memory.
  const std::uint64_t largest = ndx::kPageSize * (2 * static_cast<std::uint64_t>(count) + 16);
  // An index that cannot be read is rebuilt from the table, which holds everything it says.
  const auto size = fs_->file_size(files_.index);
  std::unique_ptr<platform::File> file;
  if (size && *size <= largest) {
    auto opened = fs_->open_read(files_.index);
    if (opened) file = std::move(*opened);
  }
  if (!file) {
    index_changed_ = true;
    return;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  const auto arrived = file->read(bytes);
  if (!arrived || *arrived != bytes.size()) {
    index_changed_ = true;
    return;
  }
  // Entry by entry as the index is read, against the table's own order.
  std::size_t compared = 0;
  bool same = true;
  const NdxContents index = read_ndx(bytes, [&](const NdxEntry& e) {
    same = same && compared < count && e.record_no == order_[compared] &&
           e.key == key_of(order_[compared]);
    ++compared;
  });
  const std::string& key_name = fields_[key_field_].name;
  const std::string expression(base::trim(base::upper(index.expression)));
  const bool matches = index.usable() && same && compared == count &&
                       (expression == index_expression() || expression == key_name);
  index_changed_ = !matches;
}

void DbaseTable::sort_order() {
  if (order_sorted_) return;
  auto before = [this](std::uint32_t a, std::uint32_t b) {
    const double ka = key_of(a), kb = key_of(b);
    return ka < kb || (ka == kb && a < b);
  };
  // Records appended in key order (every run's new boards) are in order already, which one look
  // at each key tells. Others are sorted by keys read once, for the sort alone.
  bool sorted = true;
  double previous = 0;
  for (std::size_t i = 0; sorted && i < order_.size(); ++i) {
    const double key = key_of(order_[i]);
    sorted = i == 0 || previous < key || (previous == key && order_[i - 1] < order_[i]);
    previous = key;
  }
  if (!sorted) {
    std::vector<double> keys(order_.size() + 1);
    for (std::uint32_t r = 1; r < keys.size(); ++r) keys[r] = key_of(r);
    std::sort(order_.begin(), order_.end(), [&keys](std::uint32_t a, std::uint32_t b) {
      return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
    });
  }
  order_sorted_ = true;
  if (current_ != 0)
    position_ = static_cast<std::size_t>(
        std::lower_bound(order_.begin(), order_.end(), current_, before) - order_.begin());
}

void DbaseTable::go_top() {
  sort_order();
  position_ = 0;
  current_ = order_.empty() ? 0 : order_.front();
}

void DbaseTable::skip() {
  if (at_end())
    throw base::Error("skip past the end of " + files_.table, base::GenCode::kBound, "skip");
  // This has to come before the step, which would otherwise start from a position that no longer
  // belongs to the current record.
  sort_order();
  ++position_;
  current_ = position_ < order_.size() ? order_[position_] : 0;
}

void DbaseTable::go_to(std::size_t position) {
  sort_order();
  position_ = std::min(position, order_.size());
  current_ = position_ < order_.size() ? order_[position_] : 0;
}

// Finds a field by its exact name and requires a current record; type 0 accepts any type. The
// reference points into fields_, and store relies on that to recognise the key field.
const DbaseTable::Field& DbaseTable::field(std::string_view name, char type) const {
  if (at_end())
    throw base::Error("no current record in " + files_.table, base::GenCode::kBound,
                      "field " + std::string(name));
  for (const Field& f : fields_)
    if (f.name == name) {
      if (type != 0 && f.type != type) break;
      return f;
    }
  const std::string kind = type == 'N'   ? "numeric "
                           : type == 'L' ? "logical "
                           : type == 'C' ? "character "
                                         : "";
  throw base::Error("no " + kind + "field " + std::string(name) + " in " + files_.table,
                    base::GenCode::kArgument, "field " + std::string(name));
}

// The span points into records_, so it must not be used after append_blank, which may move the
// bytes.
std::span<std::uint8_t> DbaseTable::bytes_of(const Field& f) {
  return std::span(records_).subspan((current_ - 1) * record_size_ + f.offset, f.width);
}

std::span<const std::uint8_t> DbaseTable::bytes_of(const Field& f) const {
  return std::span(records_).subspan((current_ - 1) * record_size_ + f.offset, f.width);
}

// Works by record number instead of the current record, so read_table can use it before there is
// one.
double DbaseTable::key_of(std::uint32_t record_no) const {
  const Field& f = fields_[key_field_];
  return value_of(std::span(records_).subspan((record_no - 1) * record_size_ + f.offset, f.width));
}

std::string DbaseTable::get_text(std::string_view name) const {
  return std::string(text_view(name));
}

std::string_view DbaseTable::text_view(std::string_view name) const {
  const auto bytes = bytes_of(field(name, 0));
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::int64_t DbaseTable::get_number(std::string_view name) const {
  // Clamped: a wide field of another tool's could hold more digits than 64 bits do.
  const double value = std::clamp(value_of(bytes_of(field(name, 'N'))), -9.2e18, 9.2e18);
  // The cast drops the fraction: 12.7 becomes 12 and -12.7 becomes -12. The limit of 9.2e18 lies
  // just inside the signed 64-bit range (about 9.22e18), so the cast is defined even for huge
  // values.
  return static_cast<std::int64_t>(value);
}

// A blank, as in a newly appended record, reads as false.
bool DbaseTable::get_logical(std::string_view name) const {
  const std::uint8_t c = bytes_of(field(name, 'L'))[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

void DbaseTable::store(const Field& f, std::string_view text) {
  const auto into = bytes_of(f);
  if (std::equal(into.begin(), into.end(), text.begin(), text.end())) return;
  std::memcpy(into.data(), text.data(), into.size());
  table_changed_ = true;
  if (&f == &fields_[key_field_]) {
    order_sorted_ = false;
    index_changed_ = true;
  }
}

void DbaseTable::set_text(std::string_view name, std::string_view value) {
  const Field& f = field(name, 'C');
  // A longer value is cut without an error, a shorter one filled with blanks: "ABCDEF" in a field
  // of 4 becomes "ABCD".
  std::string text(value.substr(0, f.width));
  text.resize(f.width, ' ');
  store(f, text);
}

void DbaseTable::set_number(std::string_view name, std::int64_t value) {
  const Field& f = field(name, 'N');
  std::string digits = std::to_string(value);
  // A whole number still gets its decimals: 42 with 2 decimals and width 6 is stored as " 42.00".
  if (f.decimals > 0) digits += "." + std::string(f.decimals, '0');
  const std::size_t width = f.width;
  // Numbers are right-aligned, and one that is too wide becomes asterisks: 1234 in a field of 3 is
  // stored as "***", which get_number reads as 0.
  store(f, digits.size() > width ? std::string(width, '*')
                                 : std::string(width - digits.size(), ' ') + digits);
}

void DbaseTable::set_logical(std::string_view name, bool value) {
  store(field(name, 'L'), value ? "T" : "F");
}

void DbaseTable::append_blank() {
  if (record_count() == std::numeric_limits<std::uint32_t>::max())
    throw base::Error(files_.table + " is full", base::GenCode::kBound, "append");
  records_.resize(records_.size() + record_size_, ' ');
  records_[records_.size() - record_size_] = kValidRecord;
  current_ = record_count() + 1;
  order_.push_back(current_);
  order_sorted_ = false;
  table_changed_ = index_changed_ = true;
}

// Names the key as the index file records it: "data/areas.dbf" with key NUM gives "AREAS->NUM". As
// check_index compares with this, an index that carries another table's name is rebuilt.
std::string DbaseTable::index_expression() const {
  std::string name = files_.table;
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  name.erase(std::min(name.size(), name.rfind('.')));
  return base::upper(name) + "->" + fields_[key_field_].name;
}

std::vector<std::uint8_t> DbaseTable::table_header() const {
  const std::size_t size = kFileHeaderSize + fields_.size() * kDescriptorSize + 1;
  // Bytes not set below stay 00, among them the one that ends a field name, which check_layout
  // keeps to 10 characters or fewer.
  std::vector<std::uint8_t> header(size, 0);
  const platform::Date today = clock_->today();
  header[kVersionOffset] = kVersion;
  // 2024 is stored as 124; years outside 1900 to 2155 are clamped to fit the byte.
  header[kDateOffset] = static_cast<std::uint8_t>(std::clamp(today.year - 1900, 0, 255));
  header[kDateOffset + 1] = static_cast<std::uint8_t>(today.month);
  header[kDateOffset + 2] = static_cast<std::uint8_t>(today.day);
  le::put_u32(header, kCountOffset, record_count());
  le::put_u16(header, kHeaderSizeOffset, static_cast<std::uint16_t>(size));
  le::put_u16(header, kRecordSizeOffset, static_cast<std::uint16_t>(record_size_));
  header[kLanguageOffset] = kLanguageCp437;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const DbaseField& f = fields_[i];
    const std::size_t at = kFileHeaderSize + i * kDescriptorSize;
    std::memcpy(header.data() + at + kNameOffset, f.name.data(), f.name.size());
    header[at + kTypeOffset] = static_cast<std::uint8_t>(f.type);
    header[at + kWidthOffset] = f.width;
    header[at + kDecimalsOffset] = f.decimals;
  }
  header[size - 1] = kHeaderEnd;
  return header;
}

// Writes the changed files in full under new names, then lets them take the old names: the
// table first, already held, so no other process can open it in between. Returns the new
// table's handle (null when the table did not change); the caller keeps it as the hold.
std::unique_ptr<platform::File> DbaseTable::write_changes(platform::Naming table_naming) {
  auto prepare = [this](const std::string& path,
                        std::initializer_list<std::span<const std::uint8_t>> parts) {
    auto created = fs_->create_replacement(path);
    if (!created)
      throw base::Error(described("Cannot create " + path, created.error()), base::GenCode::kCreate,
                        "close table", created.error().os_code);
    std::unique_ptr<platform::ReplacementFile> file = std::move(*created);
    for (const auto& part : parts)
      if (const platform::Status written = file->write(part); !written)
        throw base::Error("Cannot write " + path, base::GenCode::kWrite, "close table",
                          written.error().os_code);
    return file;
  };
  std::unique_ptr<platform::ReplacementFile> table, index;
  if (table_changed_) {
    static constexpr std::uint8_t kEnd[] = {kEndOfFile};
    table = prepare(files_.table, {table_header(), records_, kEnd});
    if (const platform::Status locked = table->lock(); !locked)
      throw base::Error("Cannot hold " + files_.table, base::GenCode::kInternal, "close table",
                        locked.error().os_code);
  }
  if (index_changed_) {
    sort_order();
    std::vector<NdxEntry> entries(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) entries[i] = {key_of(order_[i]), order_[i]};
    index = prepare(files_.index, {build_ndx(entries, index_expression())});
  }
  auto commit = [this](platform::ReplacementFile& file, const std::string& path,
                       platform::Naming naming) {
    const auto committed = file.commit(naming);
    if (!committed) {
      if (committed.error().kind == platform::FsError::Kind::kExists)
        throw base::Error(path + " is in use by another process", base::GenCode::kShared,
                          "create table", committed.error().os_code);
      throw base::Error("Cannot replace " + path, base::GenCode::kWrite, "close table",
                        committed.error().os_code);
    }
    if (committed->ownership == platform::Ownership::kLost) ownership_lost_.push_back(path);
    return committed->old_names;
  };
  if (table) old_table_names_ = commit(*table, files_.table, table_naming);
  table_changed_ = false;
  if (index) commit(*index, files_.index, platform::Naming::kReplace);
  index_changed_ = false;
  return table;
}

void DbaseTable::close() {
  // No hold means a preview of a new table or an earlier close, so a second call does nothing,
  // even if the first one threw.
  if (!hold_) return;
  // Both holds are let go of on every way out, the new one only after the index is in place.
  std::unique_ptr<platform::File> old_hold = std::move(hold_);
  // A preview drops its changes here, and the hold ends with old_hold.
  if (mode_ == TableMode::kPreview) return;
  std::unique_ptr<platform::File> new_hold = write_changes();
}

}  // namespace dbase
