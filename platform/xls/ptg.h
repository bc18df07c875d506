#pragma once
// BIFF8 formula tokens ("ptgs"). Operand and function tokens carry a class in bits 5-6:
// 0x20 reference, 0x40 value, 0x60 array; the constants below are the base codes.
// Cell addresses: row (2 bytes), column (2 bytes: bits 0-13 the column, bit 14 the column
// is relative, bit 15 the row is relative). 3-D tokens start with a 2-byte EXTERNSHEET index.
#include <cstdint>

namespace kq::xls::ptg {

inline constexpr uint8_t kExp = 0x01;
inline constexpr uint8_t kTbl = 0x02;
inline constexpr uint8_t kAdd = 0x03;
inline constexpr uint8_t kSub = 0x04;
inline constexpr uint8_t kMul = 0x05;
inline constexpr uint8_t kDiv = 0x06;
inline constexpr uint8_t kPower = 0x07;
inline constexpr uint8_t kConcat = 0x08;
inline constexpr uint8_t kLt = 0x09;
inline constexpr uint8_t kLe = 0x0A;
inline constexpr uint8_t kEq = 0x0B;
inline constexpr uint8_t kGe = 0x0C;
inline constexpr uint8_t kGt = 0x0D;
inline constexpr uint8_t kNe = 0x0E;
inline constexpr uint8_t kIsect = 0x0F;
inline constexpr uint8_t kUnion = 0x10;
inline constexpr uint8_t kRange = 0x11;
inline constexpr uint8_t kUplus = 0x12;
inline constexpr uint8_t kUminus = 0x13;
inline constexpr uint8_t kPercent = 0x14;
inline constexpr uint8_t kParen = 0x15;
inline constexpr uint8_t kMissArg = 0x16;
inline constexpr uint8_t kStr = 0x17;
inline constexpr uint8_t kAttr = 0x19;
inline constexpr uint8_t kErr = 0x1C;
inline constexpr uint8_t kBool = 0x1D;
inline constexpr uint8_t kInt = 0x1E;
inline constexpr uint8_t kNum = 0x1F;
// Classed tokens, base codes (add kRefClass, kValueClass or kArrayClass).
inline constexpr uint8_t kArray = 0x00;
inline constexpr uint8_t kFunc = 0x01;
inline constexpr uint8_t kFuncVar = 0x02;
inline constexpr uint8_t kName = 0x03;
inline constexpr uint8_t kRef = 0x04;
inline constexpr uint8_t kArea = 0x05;
inline constexpr uint8_t kMemArea = 0x06;
inline constexpr uint8_t kMemErr = 0x07;
inline constexpr uint8_t kMemNoMem = 0x08;
inline constexpr uint8_t kMemFunc = 0x09;
inline constexpr uint8_t kRefErr = 0x0A;
inline constexpr uint8_t kAreaErr = 0x0B;
inline constexpr uint8_t kRefN = 0x0C;
inline constexpr uint8_t kAreaN = 0x0D;
inline constexpr uint8_t kMemAreaN = 0x0E;
inline constexpr uint8_t kMemNoMemN = 0x0F;
inline constexpr uint8_t kNameX = 0x19;
inline constexpr uint8_t kRef3d = 0x1A;
inline constexpr uint8_t kArea3d = 0x1B;
inline constexpr uint8_t kRefErr3d = 0x1C;
inline constexpr uint8_t kAreaErr3d = 0x1D;

inline constexpr uint8_t kRefClass = 0x20;
inline constexpr uint8_t kValueClass = 0x40;
inline constexpr uint8_t kArrayClass = 0x60;

// tAttr subtypes.
inline constexpr uint8_t kAttrVolatile = 0x01;
inline constexpr uint8_t kAttrIf = 0x02;
inline constexpr uint8_t kAttrChoose = 0x04;
inline constexpr uint8_t kAttrGoto = 0x08;
inline constexpr uint8_t kAttrSum = 0x10;
inline constexpr uint8_t kAttrBaxcel = 0x20;
inline constexpr uint8_t kAttrSpace = 0x40;

inline constexpr uint16_t kColumnRelative = 0x4000;
inline constexpr uint16_t kRowRelative = 0x8000;

}  // namespace kq::xls::ptg
