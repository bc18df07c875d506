#pragma once
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace kq::ui {

// Images for a tree view, by position from 1 (as the tree's nodes refer to them) and key.
// The toolkit draws them; here they are their keys.
class KQ_API ImageList : public Control {
 public:
  static const Guid& Iid();
  static Ref<ImageList> Create() { return Ref<ImageList>::Adopt(new ImageList()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  int ImageWidth() const { return imageWidth_; }   // pixels
  int ImageHeight() const { return imageHeight_; }  // pixels
  void SetImageSize(int width, int height);
  const std::vector<std::string>& ImageKeys() const { return keys_; }
  void AddImage(std::string key) { keys_.push_back(std::move(key)); }
  int Count() const { return static_cast<int>(keys_.size()); }

 private:
  ImageList() : Control(ControlKind::ImageList) { SetVisible(false); }
  int imageWidth_ = 16;
  int imageHeight_ = 16;
  std::vector<std::string> keys_;
};

}  // namespace kq::ui
