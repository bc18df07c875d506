/*
 * Opens a zip archive in memory with libzip and hands out its parts by normalised name. The
 * constructor checks each entry and indexes the files among them under PartKey; lookups normalise
 * the requested name the same way. Read tests the declared sizes against the limits, then inflates
 * chunk by chunk and holds the data to its declared size. The total of bytes read is kept across
 * calls, so one reader shares a single budget among its parts.
 */
#include "platform/xlsx/zip_reader.h"

#include <zip.h>

#include "platform/basic/ascii_case.h"
#include "platform/xlsx/format_error.h"

namespace kq::xlsx {

struct ZipReader::Archive {
  zip_t* zip = nullptr;
  // zip_discard closes the archive without writing and releases its source as well. The handle is
  // still null if the constructor throws before the open succeeds.
  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

// "/xl\Styles.xml" becomes "xl/styles.xml". Stored and requested names both pass through here, so
// they must keep sharing this one rule.
std::string PartKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (char c : name) key.push_back(c == '\\' ? '/' : AsciiLower(c));
  while (!key.empty() && key.front() == '/') key.erase(key.begin());
  return key;
}

ZipReader::ZipReader(std::span<const uint8_t> bytes, ZipLimits limits)
    : limits_(limits), archive_(std::make_unique<Archive>()) {
  if (bytes.empty()) throw FormatError("the file is empty");
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It reads from the caller's memory, which therefore
  // has to stay in place.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) throw FormatError(std::string("it cannot be read as a zip archive (") + zip_error_strerror(&error) + ")");
  archive_->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive_->zip) {
    // Only a successful open takes over the source, so it is freed here. The message is copied
    // before zip_error_fini, which may release the text.
    zip_source_free(source);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw FormatError("it is not a readable zip archive (" + why + ")");
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
  // Folders count towards this limit too, as they are skipped only in the loop below.
  if (count < 0 || uint64_t(count) > limits_.maxEntries)
    throw FormatError("its zip archive holds " + std::to_string(count) + " entries, more than " +
                      std::to_string(limits_.maxEntries));
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_->zip, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      throw FormatError("entry " + std::to_string(i + 1) + " of its zip archive cannot be read");
    std::string name = st.name;
    if (name.empty() || name.back() == '/') continue;  // folders
    // A stat field means something only when its bit in `valid` is set.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      throw FormatError("the part \"" + name + "\" is encrypted");
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
      throw FormatError("the part \"" + name + "\" is compressed with method " + std::to_string(st.comp_method) +
                        ", neither stored nor deflated");
    std::string key = PartKey(name);
    Entry e{i, st.size, st.comp_size, name};
    // Names that differ only in case, slash direction or leading slashes share a key. Refusing the
    // second keeps a lookup from depending on the order of entries.
    if (!entries_.emplace(key, std::move(e)).second)
      throw FormatError("two parts of its zip archive are named \"" + name + "\"");
  }
}

ZipReader::~ZipReader() = default;

// The pointer stays good for the reader's lifetime, because entries_ is filled only in the
// constructor.
const ZipReader::Entry* ZipReader::Find(std::string_view name) const {
  auto it = entries_.find(PartKey(name));
  return it == entries_.end() ? nullptr : &it->second;
}

bool ZipReader::Has(std::string_view name) const { return Find(name) != nullptr; }

std::vector<std::string> ZipReader::Names() const {
  std::vector<std::string> names;
  // The order is that of the hash map, hence unspecified.
  for (const auto& [key, entry] : entries_) names.push_back(key);
  return names;
}

// Chunks may already have reached `sink` when a later check throws, so the caller must discard
// what it gathered from a failed read.
bool ZipReader::Read(std::string_view name, const std::function<void(std::string_view)>& sink) {
  const Entry* e = Find(name);
  if (!e) return false;
  const std::string& part = e->name;
  if (e->size > limits_.maxPartBytes)
    throw FormatError("the part \"" + part + "\" would inflate to " + std::to_string(e->size) +
                      " bytes, more than the " + std::to_string(limits_.maxPartBytes) + " allowed");
  // With the default limits, 8,388,608 bytes from 41,000 give 204 and are refused; from 41,900 the
  // integer division gives 200, which passes. The 1 avoids dividing by zero.
  if (e->size >= limits_.ratioFloorBytes && e->size / std::max<uint64_t>(e->compressedSize, 1) > limits_.maxRatio)
    throw FormatError("the part \"" + part + "\" would inflate " +
                      std::to_string(e->size / std::max<uint64_t>(e->compressedSize, 1)) +
                      " times its compressed size (a zip bomb?)");
  if (totalRead_ + e->size > limits_.maxTotalBytes)
    throw FormatError("its parts would inflate to more than " + std::to_string(limits_.maxTotalBytes) + " bytes");
  // Counted on each call, before the part is opened: reading a part twice uses up its size twice.
  totalRead_ += e->size;
  zip_file_t* file = zip_fopen_index(archive_->zip, e->index, 0);
  if (!file)
    throw FormatError("the part \"" + part + "\" cannot be opened (" + zip_strerror(archive_->zip) + ")");
  // Closes the file on every way out, including an exception from `sink`.
  struct Closer {
    zip_file_t* f;
    ~Closer() { zip_fclose(f); }
  } closer{file};
  std::string buffer(64 * 1024, '\0');
  uint64_t got = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    // libzip compares the CRC on reaching the end of the data, so a mismatch also shows up as a
    // negative count.
    if (n < 0)
      throw FormatError("the part \"" + part + "\" is damaged (" + zip_file_strerror(file) + ")");
    if (n == 0) break;
    got += uint64_t(n);
    // Tested before the chunk is passed on, so `sink` never receives more than the declared size.
    if (got > e->size)
      throw FormatError("the part \"" + part + "\" inflates to more than its declared " + std::to_string(e->size) + " bytes");
    sink(std::string_view(buffer.data(), size_t(n)));
  }
  if (got != e->size)
    throw FormatError("the part \"" + part + "\" holds " + std::to_string(got) + " bytes, not the declared " +
                      std::to_string(e->size) + " (cut short?)");
  return true;
}

// An empty part gives an empty string, which is distinct from nullopt.
std::optional<std::string> ZipReader::ReadWhole(std::string_view name) {
  std::string all;
  if (!Read(name, [&](std::string_view chunk) { all.append(chunk); })) return std::nullopt;
  return all;
}

}  // namespace kq::xlsx
