#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace kq::ado {

// The prepared statements of a connection's recent SELECTs, by their text, so that a query
// sent again is not parsed and planned again. SQLite prepares a statement anew by itself
// when the schema has changed under it. Holds at most kCapacity statements and finalizes
// them when cleared or destroyed, which must come before the connection closes.
class StatementCache {
 public:
  static constexpr size_t kCapacity = 16;
  // Longer texts (an IN list of a whole factory) are sent once per run: keeping them would
  // only hold their large programs.
  static constexpr size_t kLongestText = 4096;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement of `text`, or null; a statement found is the most recent from then on.
  sqlite3_stmt* Find(const std::string& text);
  // Takes over `statement` for `text`, which is not in the cache; the least recent
  // statement goes when the cache is full.
  void Add(const std::string& text, sqlite3_stmt* statement);
  // Finalizes the statement of `text`, if any.
  void Remove(const std::string& text);
  // Finalizes every statement.
  void Clear();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    sqlite3_stmt* statement;  // owned
  };
  std::vector<Entry> entries_;  // the most recent last
};

}  // namespace kq::ado
