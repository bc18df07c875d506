/*
 * Turns rows into SQL text and sends them to the server in large INSERTs. Insert appends to the
 * batch that matches its table and columns, Send passes a full batch to the connection, and Flush
 * sends what is left. Nothing is sent on destruction, so Flush has to follow the last Insert. A
 * row the server refuses is reported by a later Insert or by Flush.
 */
#include "host/db/server_writer.h"

#include <charconv>
#include <stdexcept>

#include "platform/ado/sql_literal.h"
#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

constexpr int kRowsPerInsert = 500;

std::string Literal(const SqlValue& value) {
  if (auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  if (auto* d = std::get_if<double>(&value)) {
    // Shortest text that reads back as the same double, in no locale.
    char text[32];
    // to_chars writes no terminating zero, so the end pointer bounds the text: 7.5 gives "7.5".
    const auto end = std::to_chars(text, text + sizeof text, *d).ptr;
    return std::string(text, end);
  }
  if (auto* s = std::get_if<std::string>(&value)) return ado::QuoteLiteral(*s);
  return "NULL";
}

}  // namespace

void ServerWriter::Insert(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<SqlValue>& values) {
  if (columns.size() != values.size())
    throw std::logic_error("insert into " + table + ": column and value counts differ");
  std::string head = "INSERT INTO " + table + " (";
  for (size_t i = 0; i < columns.size(); ++i) head += (i ? ", " : "") + columns[i];
  head += ") VALUES ";

  // Batches are found by their whole head, so the same table with another column order gets its
  // own.
  Batch* batch = nullptr;
  for (auto& b : batches_)
    if (b.head == head) batch = &b;
  if (!batch) batch = &batches_.emplace_back(Batch{head, "", 0});
  batch->rows += batch->count ? ",(" : "(";
  for (size_t i = 0; i < values.size(); ++i) batch->rows += (i ? "," : "") + Literal(values[i]);
  batch->rows += ")";
  if (++batch->count == kRowsPerInsert) Send(*batch);
}

void ServerWriter::Flush() {
  for (auto& b : batches_) Send(b);
}

void ServerWriter::Send(Batch& batch) {
  // A head without rows would not be valid SQL.
  if (!batch.count) return;
  try {
    connection_.Execute(batch.head + batch.rows);
  } catch (const RuntimeError& e) {
    throw std::runtime_error(batch.head.substr(0, batch.head.find(" (")) + ": " + e.description());
  }
  batch.rows.clear();
  batch.count = 0;
}

}  // namespace kq::host
