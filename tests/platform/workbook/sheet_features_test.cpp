// Links, validation, conditional formats, comments, pictures and the filter under the
// edits the spreadsheet application makes: whole rows inserted and deleted, blocks copied
// and pasted, sheets copied.
#include "platform/workbook/sheet_features.h"

#include <gtest/gtest.h>

#include "platform/workbook/cell_block.h"
#include "platform/workbook/sheet_protection.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook {
namespace {

TEST(SheetPasswordHash, MatchesExcelsVerifier) {
  struct Case {
    const char* password;
    uint16_t hash;
  } cases[] = {{"abc", 0xCC1A}, {"test", 0xCBEB}, {"password", 0x83AF}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(SheetPasswordHash(c.password), c.hash) << c.password;
  EXPECT_EQ(SheetPasswordHash("abcdefghijklmnopq"), SheetPasswordHash("abcdefghijklmno"))
      << "only the first 15 characters count";
}

TEST(AreaRowEdits, InsertAndDeleteTable) {
  // An empty `expected` means that no row of the area is left. Deleting rows 4-5 from rows 5-8
  // leaves the old 6-8, which move up to 4-6. An insertion that pushes rows 65535-65536 down by
  // one cuts the area to its last row.
  struct Case {
    CellRange area;
    int row, count;
    bool insert;
    std::optional<CellRange> expected;
  } cases[] = {
      {{5, 2, 8, 3}, 5, 2, true, CellRange{7, 2, 10, 3}},   // at its first row: moves
      {{5, 2, 8, 3}, 6, 2, true, CellRange{5, 2, 10, 3}},   // inside: grows
      {{5, 2, 8, 3}, 9, 2, true, CellRange{5, 2, 8, 3}},    // just after: stays
      {{65535, 1, 65536, 1}, 1, 1, true, CellRange{65536, 1, 65536, 1}},  // cut at the end
      {{65536, 1, 65536, 1}, 1, 1, true, std::nullopt},     // pushed off the sheet
      {{5, 2, 8, 3}, 1, 2, false, CellRange{3, 2, 6, 3}},   // above: moves up
      {{5, 2, 8, 3}, 6, 2, false, CellRange{5, 2, 6, 3}},   // inside: shrinks
      {{5, 2, 8, 3}, 4, 2, false, CellRange{4, 2, 6, 3}},   // its top deleted
      {{5, 2, 8, 3}, 5, 4, false, std::nullopt},            // wholly deleted
      {{5, 2, 8, 3}, 9, 4, false, CellRange{5, 2, 8, 3}},   // below: untouched
  };
  for (const Case& c : cases) {
    // Only the insertion needs the height of the sheet, since a deletion cannot push an area past
    // the end.
    auto got = c.insert ? InsertRowsInArea(c.area, c.row, c.count, kXlsLimits.rows) : DeleteRowsInArea(c.area, c.row, c.count);
    EXPECT_EQ(got, c.expected) << (c.insert ? "insert " : "delete ") << c.count << " at " << c.row
                               << " on rows " << c.area.firstRow << "-" << c.area.lastRow;
  }
}

// The rule's formula must be written for the top-left cell of `area`; for the other cells its
// relative parts shift. Callers pass the two together, as C4>B4 for an area starting at C4.
ConditionalFormat GreaterThanLeft(CellRange area, const std::string& formula) {
  ConditionalFormat cf;
  cf.areas = {area};
  ConditionalRule rule;
  rule.kind = ConditionKind::Expression;
  rule.formula1 = formula;
  rule.style.fontColour = 10;
  cf.rules = {rule};
  return cf;
}

TEST(SheetFeaturesRows, InsertMovesStretchesAndRewritesRuleFormulas) {
  Worksheet s("S");
  s.hyperlinks.push_back({{3, 1, 3, 1}, "https://example.com/", "", ""});
  s.validations.push_back({});
  s.validations[0].areas = {{2, 2, 6, 2}};
  s.validations[0].type = ValidationType::Custom;
  // Relative to B2, the first cell of the area. The area starts above the row of the insertion, so
  // it will grow downwards and keep this anchor.
  s.validations[0].formula1 = "B2>$A$1";
  s.conditionalFormats.push_back(GreaterThanLeft({4, 3, 6, 3}, "C4>B4"));
  s.comments.push_back({5, 1, "me", "note", false, std::nullopt});
  Picture sized;
  // The anchor gives row, column and two offsets for the first corner, then the same for the last
  // one, so this picture spans rows 2 to 6.
  sized.anchor = {2, 4, 10, 20, 6, 6, 0, 0, AnchorBehaviour::MoveAndSize};
  // The same place with another behaviour, so any difference after the insertion comes from the
  // behaviour alone.
  Picture fixed = sized;
  fixed.anchor.behaviour = AnchorBehaviour::Absolute;
  s.pictures = {sized, fixed};
  s.autoFilter = AutoFilter{{1, 1, 6, 3}, {}};

  // Row 3 is chosen so that some features start above it and stretch, while others start at or
  // below it and move whole.
  s.ShiftRowsDown(3, 2);
  EXPECT_EQ(s.hyperlinks[0].area, (CellRange{5, 1, 5, 1}));
  EXPECT_EQ(s.validations[0].areas[0], (CellRange{2, 2, 8, 2}));
  EXPECT_EQ(s.validations[0].formula1, "B2>$A$1") << "its anchor B2 did not move";
  EXPECT_EQ(s.conditionalFormats[0].areas[0], (CellRange{6, 3, 8, 3}));
  // Both references lie below the insertion and move by 2 with the area's first cell, C4 to C6, so
  // each cell is still compared with its left neighbour.
  EXPECT_EQ(s.conditionalFormats[0].rules[0].formula1, "C6>B6");
  EXPECT_EQ(s.comments[0].row, 7);
  EXPECT_EQ(s.pictures[0].anchor.firstRow, 2);
  EXPECT_EQ(s.pictures[0].anchor.lastRow, 8) << "rows inserted inside stretch it";
  EXPECT_EQ(s.pictures[1].anchor, fixed.anchor) << "an absolute picture stays";
  EXPECT_EQ(s.autoFilter->area, (CellRange{1, 1, 8, 3}));
}

TEST(SheetFeaturesRows, DeleteShrinksRemovesAndReanchors) {
  Worksheet s("S");
  s.hyperlinks.push_back({{3, 1, 3, 1}, "", "Other!A1", ""});
  s.hyperlinks.push_back({{8, 1, 8, 1}, "", "Other!A1", ""});
  s.conditionalFormats.push_back(GreaterThanLeft({2, 3, 6, 3}, "C2>B2"));
  // Lies wholly in the rows deleted below, unlike the rule before it, which keeps rows 5 and 6.
  s.conditionalFormats.push_back(GreaterThanLeft({3, 5, 4, 5}, "E3>1"));
  s.comments = {{3, 1, "", "gone", false, std::nullopt}, {9, 2, "", "moves", false, std::nullopt}};
  Picture inside;
  inside.anchor = {3, 2, 0, 0, 4, 3, 0, 0, AnchorBehaviour::MoveAndSize};
  Picture across = inside;
  across.anchor = {1, 2, 0, 100, 6, 3, 0, 50, AnchorBehaviour::MoveAndSize};
  s.pictures = {inside, across};

  s.RemoveRows(2, 3);  // rows 2-4
  ASSERT_EQ(s.hyperlinks.size(), 1u);
  // This was the second link, moved from row 8 up by the three deleted rows. The one in row 3 is
  // gone.
  EXPECT_EQ(s.hyperlinks[0].area, (CellRange{5, 1, 5, 1}));
  EXPECT_EQ(s.hyperlinks[0].location, "Other!A1") << "a location is text";
  ASSERT_EQ(s.conditionalFormats.size(), 1u) << "the rule on rows 3-4 went with them";
  // Of rows 2-6 only the old 5 and 6 are left, and they close up to 2-3.
  EXPECT_EQ(s.conditionalFormats[0].areas[0], (CellRange{2, 3, 3, 3}));
  EXPECT_EQ(s.conditionalFormats[0].rules[0].formula1, "C2>B2")
      << "written for the old C5, which is the new anchor C2";
  ASSERT_EQ(s.comments.size(), 1u);
  EXPECT_EQ(s.comments[0].text, "moves");
  EXPECT_EQ(s.comments[0].row, 6);
  ASSERT_EQ(s.pictures.size(), 1u) << "the picture wholly in the rows went";
  EXPECT_EQ(s.pictures[0].anchor.firstRow, 1);
  // The picture started above the deleted rows and ended below them, so only its last row moves,
  // from 6 to 3. The offset inside that row stays.
  EXPECT_EQ(s.pictures[0].anchor.lastRow, 3);
  EXPECT_EQ(s.pictures[0].anchor.lastDy, 50);
}

TEST(SheetFeaturesPaste, ABlockPastedAgainAndAgainRefersToItsOwnCellsInOneRule) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  // A block of rows 1-4: a rule on its hours C2:C4 against its own B column, a comment,
  // a link and a picture in its header.
  s.SetValue(1, 1, std::string("header"));
  // The column of $B2 is fixed and its row relative, so each pasted row compares with column B of
  // its own row.
  s.conditionalFormats.push_back(GreaterThanLeft({2, 3, 4, 3}, "C2>$B2"));
  s.comments.push_back({1, 1, "designer", "fill in", false, std::nullopt});
  s.hyperlinks.push_back({{1, 2, 1, 2}, "https://example.com/", "", ""});
  Picture logo;
  logo.anchor = {1, 4, 0, 0, 2, 5, 0, 0, AnchorBehaviour::MoveAndSize};
  logo.bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
  s.pictures.push_back(logo);

  // Copied once, before the loop, so no paste feeds the next. Column 5 is included because the
  // picture ends there.
  const CellBlock block = CopyBlock(s, {1, 1, 4, 5});
  // The block is four rows high, so the pastes start at rows 5, 9 and so on to 201, with no gap
  // and no overlap.
  for (int i = 1; i <= 50; ++i) PasteBlock(block, book.styles, book, s, 1 + 4 * i, 1, false);

  ASSERT_EQ(s.conditionalFormats.size(), 1u) << "one rule, extended";
  const ConditionalFormat& cf = s.conditionalFormats[0];
  // The original area stays first in the list, so its top-left cell C2 is still the anchor and the
  // formula needs no change.
  EXPECT_EQ(cf.rules[0].formula1, "C2>$B2");
  // The original and 50 pastes. The areas do not join, because a header row without the rule lies
  // between each two.
  ASSERT_EQ(cf.areas.size(), 51u);
  EXPECT_EQ(cf.areas[50], (CellRange{202, 3, 204, 3})) << "the last block's hours";
  ASSERT_EQ(s.comments.size(), 51u);
  EXPECT_EQ(s.comments.back().row, 201);
  ASSERT_EQ(s.hyperlinks.size(), 51u);
  EXPECT_EQ(s.hyperlinks.back().area, (CellRange{201, 2, 201, 2}));
  ASSERT_EQ(s.pictures.size(), 51u);
  EXPECT_EQ(s.pictures.back().anchor.firstRow, 201);
  // Comparing shared pointers compares addresses, so an equal image in a buffer of its own would
  // fail here.
  EXPECT_EQ(s.pictures.back().bytes, logo.bytes) << "the image is shared, not copied";
}

TEST(SheetFeaturesPaste, AdjacentPastesJoinAndPastingOverReplaces) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  DataValidation list;
  list.type = ValidationType::List;
  // Wholly absolute, so the rule reads the same in every pasted row and the areas can share it.
  list.formula1 = "$F$1:$F$3";
  list.areas = {{2, 2, 2, 2}};
  s.validations.push_back(list);
  // Stands in B5, one of the rows pasted over below. The copied row 2 has no comment to put in its
  // place.
  s.comments.push_back({5, 2, "", "old", false, std::nullopt});
  const CellBlock row = CopyBlock(s, {2, 1, 2, 3});
  for (int r = 3; r <= 6; ++r) PasteBlock(row, book.styles, book, s, r, 1, false);
  ASSERT_EQ(s.validations.size(), 1u);
  EXPECT_EQ(s.validations[0].areas, (std::vector<CellRange>{{2, 2, 6, 2}}))
      << "rows pasted one under another make one area";
  EXPECT_TRUE(s.comments.empty()) << "the paste over B5 took its comment away";

  // A block without the rule pasted over part of it cuts it in two.
  const CellBlock plain = CopyBlock(s, {10, 1, 10, 3});
  // Row 10 holds nothing, so the paste brings no validation to B4 and has to take the existing one
  // away there.
  PasteBlock(plain, book.styles, book, s, 4, 1, false);
  EXPECT_EQ(s.validations[0].areas, (std::vector<CellRange>{{2, 2, 3, 2}, {5, 2, 6, 2}}));
}

TEST(SheetFeaturesPaste, CutRulesAreWrittenForTheirNewAnchor) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  s.conditionalFormats.push_back(GreaterThanLeft({2, 2, 10, 3}, "B2>A2"));
  // Copying C5:C6 alone: the rule there reads C5>B5.
  const CellBlock block = CopyBlock(s, {5, 3, 6, 3});
  ASSERT_EQ(block.features.conditionalFormats.size(), 1u);
  // Features in a block keep the coordinates of the sheet they were copied from; the paste turns
  // them into those of the target.
  EXPECT_EQ(block.features.conditionalFormats[0].areas[0], (CellRange{5, 3, 6, 3}));
  EXPECT_EQ(block.features.conditionalFormats[0].rules[0].formula1, "C5>B5");
  Worksheet& other = book.AddSheet("T");
  PasteBlock(block, book.styles, book, other, 20, 8, false);
  ASSERT_EQ(other.conditionalFormats.size(), 1u);
  EXPECT_EQ(other.conditionalFormats[0].areas[0], (CellRange{20, 8, 21, 8}));
  // From C5 to H20 is 15 rows and 5 columns, so B5 becomes G20, again the cell to the left.
  EXPECT_EQ(other.conditionalFormats[0].rules[0].formula1, "H20>G20");
}

TEST(SheetFeaturesCopy, ASheetCopyHoldsItsOwnFeatures) {
  Worksheet s("S");
  s.protection = {true, 0xCC1A, false, false};
  s.outline.summaryRowsBelow = false;
  s.MutableRow(3).outlineLevel = 2;
  s.comments.push_back({1, 1, "a", "b", true, std::nullopt});
  // Copied before the original is changed, so a comment list or protection shared between the two
  // sheets would show in the checks below.
  Worksheet copy(s);
  s.comments.clear();
  s.protection.enabled = false;
  EXPECT_EQ(copy.comments.size(), 1u);
  EXPECT_TRUE(copy.protection.enabled);
  EXPECT_EQ(copy.protection.passwordHash, 0xCC1A);
  EXPECT_FALSE(copy.outline.summaryRowsBelow);
  EXPECT_EQ(copy.FindRow(3)->outlineLevel, 2);
}

}  // namespace
}  // namespace kq::workbook
