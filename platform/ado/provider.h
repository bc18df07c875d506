#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/result_table.h"

namespace kq::ado {

// One open data source behind a Connection. Internal to this layer: Connection chooses the
// provider by the connection string's Provider key and owns it until Close.
class Provider {
 public:
  virtual ~Provider() = default;
  // Runs exactly one statement with its `?` markers bound, in order, to `parameters` as text,
  // and returns every row it produced.
  virtual std::unique_ptr<ResultTable> Execute(const std::string& commandText,
                                               const std::vector<std::string>& parameters) = 0;
};

}  // namespace kq::ado
