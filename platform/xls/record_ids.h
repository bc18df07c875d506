/*
 * Names the type numbers that tell BIFF8 records apart, with the limits that decide when data must
 * be split over several records. The values belong to the file format, so changing one breaks both
 * reading and writing of existing files. The order is only roughly ascending, so search by value
 * before adding a number. Some names, such as kName and kArray, also exist in the ptg namespace
 * with other values, so keep the qualifier where both are in use.
 */
#pragma once
// BIFF8 record numbers and limits. A record is a 2-byte type, a 2-byte length and at most
// 8224 bytes of data; longer data continues in CONTINUE records.
#include <cstddef>
#include <cstdint>

namespace kq::xls::rec {

// Counts data only, without the 4 header bytes. 20000 bytes become 8224 + 8224 + 3552: the record
// and two CONTINUE records.
inline constexpr size_t kMaxData = 8224;

inline constexpr uint16_t kFormula = 0x0006;
// Ends one substream, not the file: the globals and each sheet have their own.
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kCalcCount = 0x000C;
inline constexpr uint16_t kCalcMode = 0x000D;
inline constexpr uint16_t kPrecision = 0x000E;
inline constexpr uint16_t kRefMode = 0x000F;
inline constexpr uint16_t kDelta = 0x0010;
inline constexpr uint16_t kIteration = 0x0011;
inline constexpr uint16_t kProtect = 0x0012;
// Holds a 16-bit hash, not the password's text.
inline constexpr uint16_t kPassword = 0x0013;
inline constexpr uint16_t kHeader = 0x0014;
inline constexpr uint16_t kFooter = 0x0015;
// 3-D formula tokens point at its entries by position, so reordering them redirects formulas.
inline constexpr uint16_t kExternSheet = 0x0017;
// Formulas refer to names by record order, starting at 1, so dropping one renumbers those after
// it.
inline constexpr uint16_t kName = 0x0018;
inline constexpr uint16_t kWindowProtect = 0x0019;
inline constexpr uint16_t kVerticalPageBreaks = 0x001A;
inline constexpr uint16_t kHorizontalPageBreaks = 0x001B;
inline constexpr uint16_t kNote = 0x001C;
inline constexpr uint16_t kSelection = 0x001D;
// Value 1 selects the 1904 date system, where the same serial number means a day 1462 days later.
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kExternName = 0x0023;
inline constexpr uint16_t kLeftMargin = 0x0026;
inline constexpr uint16_t kRightMargin = 0x0027;
inline constexpr uint16_t kTopMargin = 0x0028;
inline constexpr uint16_t kBottomMargin = 0x0029;
inline constexpr uint16_t kPrintHeaders = 0x002A;
inline constexpr uint16_t kPrintGridlines = 0x002B;
// Marks an encrypted workbook; the record headers after it stay readable, but most data does not.
inline constexpr uint16_t kFilePass = 0x002F;
// Font index 4 is never used, so the fifth FONT record has index 5.
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kWindow1 = 0x003D;
inline constexpr uint16_t kBackup = 0x0040;
inline constexpr uint16_t kPane = 0x0041;
inline constexpr uint16_t kCodePage = 0x0042;
inline constexpr uint16_t kDefColWidth = 0x0055;
inline constexpr uint16_t kWriteAccess = 0x005C;
inline constexpr uint16_t kObj = 0x005D;
inline constexpr uint16_t kSaveRecalc = 0x005F;
inline constexpr uint16_t kObjProtect = 0x0063;
inline constexpr uint16_t kColInfo = 0x007D;
inline constexpr uint16_t kGuts = 0x0080;
inline constexpr uint16_t kWsBool = 0x0081;
inline constexpr uint16_t kGridSet = 0x0082;
inline constexpr uint16_t kHCenter = 0x0083;
inline constexpr uint16_t kVCenter = 0x0084;
// Carries the stream offset of the sheet's BOF, known only once everything before that sheet has
// its final size.
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kCountry = 0x008C;
inline constexpr uint16_t kHideObj = 0x008D;
inline constexpr uint16_t kPalette = 0x0092;
inline constexpr uint16_t kScl = 0x00A0;
inline constexpr uint16_t kSetup = 0x00A1;
// Packs neighbouring cells of one row. Three cells take 2 + 2 + 3 * 6 + 2 = 24 bytes, so the cell
// count follows from the record length.
inline constexpr uint16_t kMulRk = 0x00BD;
inline constexpr uint16_t kMulBlank = 0x00BE;
inline constexpr uint16_t kMms = 0x00C1;
inline constexpr uint16_t kRString = 0x00D6;
inline constexpr uint16_t kDbCell = 0x00D7;
inline constexpr uint16_t kBookBool = 0x00DA;
inline constexpr uint16_t kScenProtect = 0x00DD;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kInterfaceHdr = 0x00E1;
inline constexpr uint16_t kInterfaceEnd = 0x00E2;
inline constexpr uint16_t kMergedCells = 0x00E5;
inline constexpr uint16_t kMsoDrawingGroup = 0x00EB;
inline constexpr uint16_t kMsoDrawing = 0x00EC;
inline constexpr uint16_t kMsoDrawingSelection = 0x00ED;
inline constexpr uint16_t kSst = 0x00FC;
// The cell holds an index into the SST, not the text.
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kExtSst = 0x00FF;
inline constexpr uint16_t kUseSelfs = 0x0160;
inline constexpr uint16_t kDsf = 0x0161;
inline constexpr uint16_t kSupBook = 0x01AE;
inline constexpr uint16_t kCondFmt = 0x01B0;
inline constexpr uint16_t kCf = 0x01B1;
inline constexpr uint16_t kDVal = 0x01B2;
inline constexpr uint16_t kTxo = 0x01B6;
inline constexpr uint16_t kRefreshAll = 0x01B7;
inline constexpr uint16_t kHLink = 0x01B8;
inline constexpr uint16_t kDv = 0x01BE;
inline constexpr uint16_t kObProj = 0x00D3;
inline constexpr uint16_t kDimensions = 0x0200;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kBoolErr = 0x0205;
// Follows a FORMULA record whose cached result is text.
inline constexpr uint16_t kString = 0x0207;
inline constexpr uint16_t kRow = 0x0208;
inline constexpr uint16_t kIndex = 0x020B;
inline constexpr uint16_t kArray = 0x0221;
inline constexpr uint16_t kDefaultRowHeight = 0x0225;
inline constexpr uint16_t kTable = 0x0236;
inline constexpr uint16_t kWindow2 = 0x023E;
// A number in 4 bytes whose low two bits mean "divided by 100" and "integer": 1.23 can be stored
// as 123 * 4 + 3 = 495.
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kStyle = 0x0293;
inline constexpr uint16_t kFormat = 0x041E;
// Shared by a block of cells, whose own FORMULA records hold just a tExp token pointing to it.
inline constexpr uint16_t kShrFmla = 0x04BC;
inline constexpr uint16_t kBof = 0x0809;
inline constexpr uint16_t kHLinkTooltip = 0x0800;
inline constexpr uint16_t kCondFmt12 = 0x0879;
inline constexpr uint16_t kCf12 = 0x087A;
inline constexpr uint16_t kFilterMode = 0x009B;
inline constexpr uint16_t kAutoFilterInfo = 0x009D;
inline constexpr uint16_t kAutoFilter = 0x009E;

// BOF: version 0x0600 is BIFF8; substream types.
inline constexpr uint16_t kBiff8 = 0x0600;
// The substream type follows the version in the BOF data.
inline constexpr uint16_t kBofGlobals = 0x0005;
inline constexpr uint16_t kBofWorksheet = 0x0010;
// A chart substream can also be nested in a worksheet's, so the first EOF after a sheet's BOF need
// not be the sheet's own.
inline constexpr uint16_t kBofChart = 0x0020;
inline constexpr uint16_t kBofMacroSheet = 0x0040;

// MERGEDCELLS holds at most this many ranges; more go in another MERGEDCELLS.
inline constexpr size_t kMaxMergedPerRecord = 1026;

}  // namespace kq::xls::rec
