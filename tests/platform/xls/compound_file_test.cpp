/*
 * Writes compound files and reads them back, then damages finished images and checks that the
 * reader refuses them with a message naming the fault. Damage is aimed by following the file's own
 * structure: header fields give the first directory, FAT and mini FAT sectors, and the helpers
 * turn sector numbers into byte offsets. Those helpers assume 512-byte sectors, which is what the
 * writer produces; the 4096-byte layout is built by hand with its own offsets. Several cases also
 * rely on where the writer places things, so a change to its layout can break them without the
 * reader being wrong.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "platform/xls/byte_order.h"
#include "platform/xls/compound_file_reader.h"
#include "platform/xls/compound_file_writer.h"

namespace kq::xls {
namespace {

// The term i * 7 repeats every 256 bytes, so by itself it would make all 512-byte sectors alike.
// Adding i >> 9 raises each sector by one over the sector before, so swapped or repeated
// neighbours show up in a comparison. The seed sets streams apart.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 9));
  return v;
}

// Returns the message of the FormatError, or an empty string if none was thrown. A stream that
// does not exist also gives an empty string, because ReadStream reports that by its result and not
// by throwing.
std::string ErrorOf(const std::vector<uint8_t>& file, const char* stream = "Workbook") {
  try {
    CompoundFileReader reader(file);
    reader.ReadStream(stream);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

uint32_t HeaderU32(const std::vector<uint8_t>& f, size_t at) { return LoadU32(&f[at]); }
// The header takes up the first 512 bytes, so sector 0 starts at 512 and sector 2 at 1536.
size_t SectorOffset(uint32_t sector) { return (size_t(sector) + 1) * 512; }
// FAT entry of `sector` in a file whose FAT sectors the header lists.
size_t FatEntryOffset(const std::vector<uint8_t>& f, uint32_t sector) {
  // A FAT sector holds 128 four-byte entries. Sector 130 is thus found through the second slot of
  // the header's list, at byte 80, as entry 2 of that FAT sector.
  uint32_t fatSector = HeaderU32(f, 76 + 4 * (sector / 128));
  return SectorOffset(fatSector) + 4 * (sector % 128);
}

TEST(CompoundFile, StreamsOfEverySizeClassRoundTrip) {
  // Below, at and above the 4096-byte mini stream cutoff and the 64/512-byte sectors.
  std::vector<CompoundStream> streams;
  size_t sizes[] = {0, 1, 63, 64, 65, 511, 4095, 4096, 4097, 70000};
  for (size_t i = 0; i < std::size(sizes); ++i)
    streams.push_back({"S" + std::to_string(sizes[i]), Pattern(sizes[i], uint8_t(i))});
  streams.push_back({"\005SummaryInformation", Pattern(300, 9)});
  std::vector<uint8_t> file = WriteCompoundFile(streams);
  ASSERT_EQ(file.size() % 512, 0u);
  EXPECT_EQ(LoadU16(&file[26]), 3);  // version 3, 512-byte sectors
  CompoundFileReader reader(file);
  // The root entry itself is not counted among the entries.
  EXPECT_EQ(reader.RootEntries().size(), streams.size());
  for (const CompoundStream& s : streams) {
    auto back = reader.ReadStream(s.name);
    ASSERT_TRUE(back) << s.name;
    EXPECT_EQ(*back, s.bytes) << s.name;
  }
  EXPECT_TRUE(reader.ReadStream("s4096")) << "names match regardless of case";
  EXPECT_FALSE(reader.ReadStream("Missing"));
}

TEST(CompoundFile, TheImageIsTheFileInPiecesAndTakesBigStreamsWhereTheyAre) {
  // A big stream in two parts ending inside a sector, a small one for the mini stream.
  const std::vector<uint8_t> head = Pattern(1000, 1), body = Pattern(9000, 2), small = Pattern(300, 3);
  std::vector<uint8_t> whole = head;
  whole.insert(whole.end(), body.begin(), body.end());
  const CompoundFileImage image({{"Workbook", {head, body}}, {"\005SummaryInformation", {small}}});
  std::vector<uint8_t> joined = image.Join();
  EXPECT_EQ(joined, WriteCompoundFile({{"Workbook", whole}, {"\005SummaryInformation", small}}));
  size_t size = 0;
  // Comparing addresses, not contents, shows that the pieces point into the caller's vectors.
  // Those vectors must therefore outlive the image and stay unchanged while its pieces are in use.
  bool headInPlace = false, bodyInPlace = false;
  for (std::span<const uint8_t> piece : image.pieces()) {
    size += piece.size();
    headInPlace = headInPlace || piece.data() == head.data();
    bodyInPlace = bodyInPlace || piece.data() == body.data();
  }
  EXPECT_EQ(size, joined.size());
  EXPECT_TRUE(headInPlace && bodyInPlace) << "the big stream's parts are not copied";
  CompoundFileReader reader(joined);
  EXPECT_EQ(*reader.ReadStream("Workbook"), whole);
  EXPECT_EQ(*reader.ReadStream("\005SummaryInformation"), small);
}

TEST(CompoundFile, MoreThan109FatSectorsUseDifatSectors) {
  // 109 FAT sectors map 109 * 128 * 512 bytes, about 7 MB; go past it.
  std::vector<CompoundStream> streams = {{"Workbook", Pattern(7'500'000, 3)}};
  // The stream fills 14,649 sectors, whose entries alone need 115 FAT sectors, six more than the
  // header has slots for.
  std::vector<uint8_t> file = WriteCompoundFile(streams);
  EXPECT_GT(HeaderU32(file, 44), 109u);          // FAT sectors
  EXPECT_EQ(HeaderU32(file, 72), 1u);            // one DIFAT sector
  CompoundFileReader reader(file);
  EXPECT_EQ(*reader.ReadStream("Workbook"), streams[0].bytes);
}

TEST(CompoundFile, RefusesDuplicateAndOverlongNames) {
  EXPECT_THROW(WriteCompoundFile({{"Book", {}}, {"BOOK", {}}}), FormatError);
  // The name field is 64 bytes, 32 UTF-16 units, and one of them is the terminator, so 31
  // characters is the longest name that fits.
  EXPECT_THROW(WriteCompoundFile({{std::string(32, 'x'), {}}}), FormatError);
  EXPECT_NO_THROW(WriteCompoundFile({{std::string(31, 'x'), {}}}));
}

// A version-4 file by hand: 4096-byte sectors, FAT in sector 0, directory in sector 1,
// a stream of 5000 bytes in sectors 2-3.
std::vector<uint8_t> VersionFourFile(const std::vector<uint8_t>& content) {
  // The header occupies a whole 4096-byte block here, followed by sectors 0 to 3; sector n starts
  // at 4096 * (n + 1).
  std::vector<uint8_t> f(4096 * 5, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  memcpy(f.data(), sig, 8);
  StoreU16(&f[24], 0x3E);
  StoreU16(&f[26], 4);
  StoreU16(&f[28], 0xFFFE);
  // Sector sizes are stored as powers of two: 12 for 4096 bytes, and 6 for 64-byte mini sectors.
  StoreU16(&f[30], 12);
  StoreU16(&f[32], 6);
  StoreU32(&f[40], 1);  // directory sectors
  StoreU32(&f[44], 1);
  StoreU32(&f[48], 1);
  StoreU32(&f[56], 4096);
  // 0xFFFFFFFE ends a chain, so here and at offset 68 it says that there is no mini FAT and no
  // DIFAT sector.
  StoreU32(&f[60], 0xFFFFFFFE);
  StoreU32(&f[68], 0xFFFFFFFE);
  for (int i = 0; i < 109; ++i) StoreU32(&f[76 + 4 * i], i == 0 ? 0 : 0xFFFFFFFF);
  uint8_t* fat = &f[4096];
  for (int i = 0; i < 1024; ++i) StoreU32(fat + 4 * i, 0xFFFFFFFF);
  // The FAT marks its own sector 0, ends the directory's chain at sector 1, and links 2 to 3,
  // where the stream ends.
  StoreU32(fat + 0, 0xFFFFFFFD);
  StoreU32(fat + 4, 0xFFFFFFFE);
  StoreU32(fat + 8, 3);
  StoreU32(fat + 12, 0xFFFFFFFE);
  auto entry = [&](int index, const char16_t* name, uint8_t type, uint32_t child, uint32_t start,
                   uint64_t size) {
    uint8_t* e = &f[4096 * 2 + 128 * index];
    size_t n = 0;
    for (; name[n]; ++n) StoreU16(e + 2 * n, name[n]);
    // The name's length is in bytes and counts the terminator: 18 for "Workbook".
    StoreU16(e + 64, uint16_t(2 * (n + 1)));
    e[66] = type;
    StoreU32(e + 68, 0xFFFFFFFF);
    StoreU32(e + 72, 0xFFFFFFFF);
    StoreU32(e + 76, child);
    StoreU32(e + 116, start);
    StoreU64(e + 120, size);
  };
  entry(0, u"Root Entry", 5, 1, 0xFFFFFFFE, 0);
  entry(1, u"Workbook", 2, 0xFFFFFFFF, 2, content.size());
  // The chain above is fixed at two sectors, so the content must be 4097 to 8192 bytes long; more
  // would be copied past the end of the buffer.
  memcpy(&f[4096 * 3], content.data(), content.size());
  return f;
}

TEST(CompoundFile, ReadsVersionFourWith4096ByteSectors) {
  std::vector<uint8_t> content = Pattern(5000, 1);
  std::vector<uint8_t> file = VersionFourFile(content);
  CompoundFileReader reader(file);
  EXPECT_EQ(*reader.ReadStream("Workbook"), content);
}

TEST(CompoundFile, AStreamCutShortByTheFilesEndIsRefused) {
  // The stream's 5000 bytes end 904 bytes into sector 3, the file's last.
  std::vector<uint8_t> content = Pattern(5000, 1);
  std::vector<uint8_t> whole = VersionFourFile(content);
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + 4096 * 4 + 500);
  EXPECT_NE(ErrorOf(cut).find("stream \"Workbook\" is cut short: the file ends inside sector "
                              "0x00000003, after 4596 of its 5000 bytes"),
            std::string::npos)
      << ErrorOf(cut);
  // A last sector that holds the whole end of its stream need not be whole.
  std::vector<uint8_t> exact(whole.begin(), whole.begin() + 4096 * 4 + 904);
  EXPECT_EQ(*CompoundFileReader(exact).ReadStream("Workbook"), content);
}

TEST(CompoundFile, DamagedFilesAreRefusedWithTheReason) {
  std::vector<uint8_t> good = WriteCompoundFile({{"Workbook", Pattern(9000, 5)}});
  uint32_t firstDir = HeaderU32(good, 48);
  // Directory entries are 128 bytes and the root comes first, so the only stream is the second
  // entry.
  size_t workbookEntry = SectorOffset(firstDir) + 128;
  uint32_t start = LoadU32(&good[workbookEntry + 116]);

  // Each case breaks one field. In "chain ends early" the end mark goes on the stream's sixth
  // sector, which leaves 6 * 512 = 3072 bytes; this needs the writer to lay the stream's sectors
  // out consecutively. Offsets 68 and 72 of an entry are its sibling links, so writing 1 at 68
  // makes entry 1 its own sibling.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  } cases[] = {
      {"signature", [](auto& f) { f[0] = 0; }, "not a compound file"},
      {"truncated header", [](auto& f) { f.resize(300); }, "header is truncated"},
      {"version", [](auto& f) { StoreU16(&f[26], 5); }, "unsupported version 5"},
      {"chain loops", [&](auto& f) { StoreU32(&f[FatEntryOffset(f, start)], start); }, "chain loops"},
      {"sector outside", [&](auto& f) { StoreU32(&f[FatEntryOffset(f, start)], 0x00FFFFF0); },
       "outside the file"},
      {"chain ends early", [&](auto& f) { StoreU32(&f[FatEntryOffset(f, start + 5)], 0xFFFFFFFE); },
       "chain ends after 3072 of 9000 bytes"},
      {"stream larger than file", [&](auto& f) { StoreU32(&f[workbookEntry + 120], 0x7FFFFFFF); },
       "more than the file holds"},
      {"directory loops", [&](auto& f) { StoreU32(&f[workbookEntry + 68], 1); }, "directory loops"},
      {"directory link outside", [&](auto& f) { StoreU32(&f[workbookEntry + 72], 4000); },
       "refers to entry 4000"},
      {"FAT sector count", [](auto& f) { StoreU32(&f[44], 1000000); }, "FAT sectors but holds"},
      {"FAT sector outside", [](auto& f) { StoreU32(&f[76], 99999); }, "FAT sector 0x0001869F"},
      {"no root", [&](auto& f) { f[SectorOffset(firstDir) + 66] = 2; }, "no root entry"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one fault from hiding the next.
    std::vector<uint8_t> f = good;
    c.damage(f);
    std::string error = ErrorOf(f);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(CompoundFile, FileCutInsideTheFatIsReadOrRefusedWithoutReadingPastIt) {
  // The FAT comes last in our layout; cut it at every 4-byte step of its first entries.
  std::vector<uint8_t> good = WriteCompoundFile({{"Workbook", Pattern(9000, 5)}});
  uint32_t fatSector = HeaderU32(good, 76);
  for (size_t keep = 0; keep <= 160; keep += 4) {
    std::vector<uint8_t> f(good.begin(), good.begin() + SectorOffset(fatSector) + keep);
    std::string error = ErrorOf(f);
    // Both outcomes pass, since a short cut may still leave the entries that the stream needs; an
    // error must at least be the reader's own.
    if (!error.empty()) {
      EXPECT_NE(error.find("compound file"), std::string::npos) << error;
    }
  }
}

TEST(CompoundFile, MiniStreamChainsAreCheckedToo) {
  std::vector<uint8_t> good = WriteCompoundFile({{"Small", Pattern(200, 5)}});
  // The mini FAT's first entry: make the stream's mini chain loop on itself.
  uint32_t miniFat = HeaderU32(good, 60);
  std::vector<uint8_t> f = good;
  // At 200 bytes the stream lies in the mini stream, in four 64-byte mini sectors starting at 0.
  // Entry 0 now points to itself; the later value 500 lies far beyond those four.
  StoreU32(&f[SectorOffset(miniFat)], 0);
  EXPECT_NE(ErrorOf(f, "Small").find("mini chain loops"), std::string::npos) << ErrorOf(f, "Small");
  f = good;
  StoreU32(&f[SectorOffset(miniFat)], 500);
  EXPECT_NE(ErrorOf(f, "Small").find("outside the mini stream"), std::string::npos);
  // The undamaged file reads without error, so the failures above come from the changed entry.
  EXPECT_EQ(ErrorOf(good, "Small"), "");
}

TEST(CompoundFile, IgnoresJunkInTheUpperHalfOfVersionThreeSizes) {
  std::vector<uint8_t> content = Pattern(5000, 2);
  std::vector<uint8_t> file = WriteCompoundFile({{"Workbook", content}});
  uint32_t firstDir = HeaderU32(file, 48);
  // Read as 64 bits the size would now be 0xDEADBEEF00001388; only the lower half, 0x1388 = 5000,
  // may count.
  StoreU32(&file[SectorOffset(firstDir) + 128 + 124], 0xDEADBEEF);  // upper 32 bits of size
  CompoundFileReader reader(file);
  EXPECT_EQ(*reader.ReadStream("Workbook"), content);
}

}  // namespace
}  // namespace kq::xls
