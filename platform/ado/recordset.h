#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/ref_counted.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"

namespace kq::ado {

class ResultTable;

// The rows a command returned, all read when the command returned (a client-side cursor):
// the record count is exact at once and the connection may close while the set is read.
// It starts on the first record; with no records it is at BOF and EOF at once.
//
// Values: NULL is Null; an integer is Int32 when it fits, else Double; a real is Double; text
// is String; in a column declared DATE or DATETIME a text "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS" is a Date (other text there stays String); a blob is a String of its
// bytes.
//
// Errors are RuntimeError: AdoError::kItemNotFound (3265) for a field name or ordinal the set
// does not have, AdoError::kNoCurrentRecord (3021) for a read or MoveNext at EOF and for
// MoveFirst on an empty set.
//
// Eof and Bof are the cursor's EOF and BOF (EOF is a macro of the C library).
class KQ_API Recordset : public RefCounted<IUnknown> {
 public:
  static const Guid& Iid();
  // Takes over a finished result.
  static Ref<Recordset> FromTable(std::unique_ptr<ResultTable> table);

  int32_t RecordCount() const;
  bool Eof() const;
  bool Bof() const;
  void MoveNext();
  void MoveFirst();

  // The current record's value of a field, by name (ASCII letter case ignored; the first
  // field of that name when several share it) or by ordinal from 0.
  Variant Fields(const std::string& name) const;
  Variant Fields(int32_t index) const;
  int32_t FieldCount() const;
  // Raises 3265 for an ordinal out of range.
  const std::string& FieldName(int32_t index) const;

  IUnknown* QueryInterface(const Guid& iid) override;

 private:
  explicit Recordset(std::unique_ptr<ResultTable> table);
  ~Recordset() override;

  std::unique_ptr<ResultTable> table_;
  int32_t recordCount_;   // of table_, asked for at every read
  int32_t fieldCount_;    // of table_
  int32_t position_ = 0;  // index of the current record; recordCount_ at EOF
};

}  // namespace kq::ado
