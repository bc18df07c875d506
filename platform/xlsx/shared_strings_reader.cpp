// sharedStrings.xml: each <si> becomes one text, its runs kept with their fonts; phonetic
// guides are left out.
#include "platform/xlsx/font_properties.h"
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/text_decoding.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

// Collects each shared string with its formatting runs and appends both to ReadContext, where
// cells find them by index. Start opens a string, run or text piece, Text fills the piece, and End
// decodes it and closes what was opened. The strings' order is their index, so every <si> must add
// one entry, even an empty one. Run colours go through ctx.colours, which must exist before this
// runs.
class SharedStringsReader : public XmlHandler {
 public:
  explicit SharedStringsReader(ReadContext& ctx) : ctx_(ctx) {}
  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    if (ns != Ns::Main) return;
    if (local == "si") {
      text_.clear();
      runs_.clear();
    } else if (local == "t") {
      inText_ = phonetic_ == 0;
      piece_.clear();
    } else if (local == "r" && phonetic_ == 0) {
      inRun_ = true;
      // The start is an offset into the decoded text so far: after "ab" the next run starts at 2.
      runs_.push_back({uint32_t(text_.size()), std::nullopt});
    } else if (local == "rPr" && inRun_) {
      runs_.back().font = PackageDefaultFont();
      colour_ = XmlColour{};
      inProperties_ = true;
    } else if (local == "rPh") {
      ++phonetic_;
    } else if (inProperties_) {
      ReadFontProperty(local, a, *runs_.back().font, colour_);
    }
  }
  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::Main) return;
    if (local == "t") {
      if (inText_) text_ += DecodeEscapedText(piece_);
      inText_ = false;
    } else if (local == "rPr" && inProperties_) {
      // Resolved only here, once all the colour's parts may have been read.
      runs_.back().font->colour = ctx_.colours->Resolve(colour_, workbook::kAutomaticFontColour);
      inProperties_ = false;
    } else if (local == "r") {
      inRun_ = false;
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "si") {
      ctx_.strings.push_back(text_);
      // A run without properties at the start is the cell's font: no run of its own.
      while (!runs_.empty() && runs_.front().start == 0 && !runs_.front().font) runs_.erase(runs_.begin());
      // A run starting at or past the end covers no text.
      std::erase_if(runs_, [&](const ReadContext::RawRun& r) { return r.start >= text_.size(); });
      // Plain strings before this one get empty entries, so indexes match: if only string 2 has
      // runs, the list grows to 3.
      if (ctx_.stringRuns.size() < ctx_.strings.size() - 1) ctx_.stringRuns.resize(ctx_.strings.size() - 1);
      if (!runs_.empty()) {
        ctx_.stringRuns.resize(ctx_.strings.size());
        ctx_.stringRuns.back() = std::move(runs_);
      }
      runs_.clear();
    }
  }
  void Text(std::string_view text) override {
    if (inText_) piece_.append(text);
  }

 private:
  ReadContext& ctx_;
  std::string text_, piece_;
  std::vector<ReadContext::RawRun> runs_;
  XmlColour colour_;
  bool inText_ = false, inRun_ = false, inProperties_ = false;
  int phonetic_ = 0;
};

}  // namespace

void ReadSharedStrings(ReadContext& ctx, const std::string& part) {
  SharedStringsReader reader(ctx);
  ParseXmlPart(*ctx.zip, part, reader);
}

}  // namespace kq::xlsx
