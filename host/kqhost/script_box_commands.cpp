// The commands that answer the message and input boxes the plug-ins will show.
#include "host/kqhost/script_runner.h"

namespace kq::host {

void ScriptRunner::QueueAnswer(const Words& words) {
  ScriptWord answer = words[1];
  if (words.size() > 2) answer = {Rest(words, 1), true};
  toolkit_->QueueAnswer(answer);
}

}  // namespace kq::host
