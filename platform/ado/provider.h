#pragma once
#include <cstddef>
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
  // and returns the rows it produced, the first `mostRows` of them when it produced more.
  virtual std::unique_ptr<ResultTable> Execute(const std::string& commandText,
                                               const std::vector<std::string>& parameters,
                                               size_t mostRows) = 0;
  // Between the two, queries may read one state of the data source (see ReadSnapshot); a
  // provider whose every statement is cheap to start may leave them empty.
  virtual void BeginReadSnapshot() {}
  virtual void EndReadSnapshot() {}
};

}  // namespace kq::ado
