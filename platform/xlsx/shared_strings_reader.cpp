// sharedStrings.xml: each <si> becomes one text; phonetic guides are left out.
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/text_decoding.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

class SharedStringsReader : public XmlHandler {
 public:
  explicit SharedStringsReader(ReadContext& ctx) : ctx_(ctx) {}
  void Start(Ns ns, std::string_view local, const XmlAttributes&) override {
    if (ns != Ns::Main) return;
    if (local == "si") {
      text_.clear();
      runs_ = 0;
    } else if (local == "t") {
      inText_ = phonetic_ == 0;
    } else if (local == "r") {
      ++runs_;
    } else if (local == "rPh") {
      ++phonetic_;
    }
  }
  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::Main) return;
    if (local == "t") {
      inText_ = false;
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "si") {
      ctx_.strings.push_back(DecodeEscapedText(text_));
      if (runs_ > 1) ++rich_;
    }
  }
  void Text(std::string_view text) override {
    if (inText_) text_.append(text);
  }
  size_t rich() const { return rich_; }

 private:
  ReadContext& ctx_;
  std::string text_;
  bool inText_ = false;
  int phonetic_ = 0;
  int runs_ = 0;
  size_t rich_ = 0;
};

}  // namespace

void ReadSharedStrings(ReadContext& ctx, const std::string& part) {
  SharedStringsReader reader(ctx);
  ParseXmlPart(*ctx.zip, part, reader);
  if (reader.rich()) ctx.Drop("rich text formatting inside " + std::to_string(reader.rich()) + " texts");
}

}  // namespace kq::xlsx
