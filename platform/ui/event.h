#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace kq::ui {

// A control's event: any number of handlers, called in the order they were connected.
// Handlers may connect or disconnect others while the event is being raised; the change
// takes effect from the next Raise.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns an id for Disconnect.
  int Connect(Handler handler) {
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  void Disconnect(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }

  void Raise(Args... args) const {
    auto snapshot = handlers_;
    for (auto& [id, handler] : snapshot) handler(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};

}  // namespace kq::ui
