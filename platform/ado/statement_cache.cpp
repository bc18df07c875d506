/*
 * Keeps prepared SQLite statements in a vector ordered from least to most recently used: a lookup
 * moves its hit to the back, and adding to a full vector finalizes and drops the front.
 */
#include "platform/ado/statement_cache.h"

#include <sqlite3.h>

#include <algorithm>

namespace kq::ado {

StatementCache::~StatementCache() { Clear(); }

void StatementCache::Clear() {
  for (Entry& entry : entries_) sqlite3_finalize(entry.statement);
  entries_.clear();
}

sqlite3_stmt* StatementCache::Find(const std::string& text) {
  // The newest first: a run sends the same text over and over.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->text != text) continue;
    // A reverse iterator's base() is one past its element, so this moves the found entry to the
    // back and keeps the others in order.
    std::rotate(it.base() - 1, it.base(), entries_.end());
    return entries_.back().statement;
  }
  return nullptr;
}

void StatementCache::Add(const std::string& text, sqlite3_stmt* statement) {
  if (entries_.size() >= kCapacity) {
    sqlite3_finalize(entries_.front().statement);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({text, statement});
}

void StatementCache::Remove(const std::string& text) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->text != text) continue;
    sqlite3_finalize(it->statement);
    entries_.erase(it);
    return;
  }
}

}  // namespace kq::ado
