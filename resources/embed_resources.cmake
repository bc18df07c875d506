# Run with cmake -P: writes OUT, a C++ source holding each data file's bytes.
# -D variables: OUT, STRINGS_MONTHSHEET, STRINGS_TALLYSHEET, LAYOUT_MONTHSHEET, LAYOUT_TALLYSHEET.

function(embed_file path symbol out_var)
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  set(${out_var} "${${out_var}}
// ${path}
extern const char ${symbol}[] = {
    ${bytes}'\\0'};
extern const std::size_t ${symbol}Size = ${size};
" PARENT_SCOPE)
endfunction()

set(body "")
embed_file(${STRINGS_MONTHSHEET} kMonthSheetStrings body)
embed_file(${STRINGS_TALLYSHEET} kTallySheetStrings body)
embed_file(${LAYOUT_MONTHSHEET} kMonthSheetLayout body)
embed_file(${LAYOUT_TALLYSHEET} kTallySheetLayout body)

file(WRITE ${OUT}.tmp "// Generated from the files named below; do not edit.
#include <cstddef>

namespace kq::resources::embedded {
${body}
}  // namespace kq::resources::embedded
")
file(RENAME ${OUT}.tmp ${OUT})
