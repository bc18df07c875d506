#pragma once
// Excel's published constants for the members this application offers.

namespace kq::excel {

inline constexpr int xlShiftDown = -4121;
inline constexpr int xlShiftUp = -4162;
inline constexpr int xlShiftToRight = -4161;
inline constexpr int xlShiftToLeft = -4159;

inline constexpr int xlPortrait = 1;
inline constexpr int xlLandscape = 2;

inline constexpr int xlPaperLetter = 1;
inline constexpr int xlPaperA3 = 8;
inline constexpr int xlPaperA4 = 9;
inline constexpr int xlPaperA5 = 11;
inline constexpr int xlPaperB4 = 12;
inline constexpr int xlPaperB5 = 13;

inline constexpr int xlCopy = 1;  // CutCopyMode while a copy is on the clipboard

}  // namespace kq::excel
