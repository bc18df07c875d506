/*
 * Walks a cursor forward over a finished ResultTable and hands out its values. FromTable checks
 * the size and takes the table; from then on only position_ changes, between 0 and recordCount_,
 * which stands for EOF. ResultTable::Value checks no bounds, so both Fields overloads test field
 * and position before calling it.
 */
#include "platform/ado/recordset.h"

#include <limits>

#include "platform/ado/ado_error.h"
#include "platform/ado/result_table.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

// {CC7A8784-8B8B-47AB-B2AA-039FDCFC4448}
constexpr Guid kRecordsetIid{{0xCC, 0x7A, 0x87, 0x84, 0x8B, 0x8B, 0x47, 0xAB, 0xB2, 0xAA, 0x03,
                              0x9F, 0xDC, 0xFC, 0x44, 0x48}};

[[noreturn]] void ItemNotFound() {
  throw RuntimeError(AdoError::kItemNotFound,
                     "Item cannot be found in the collection corresponding to the requested "
                     "name or ordinal.");
}

[[noreturn]] void NoCurrentRecord() {
  throw RuntimeError(AdoError::kNoCurrentRecord,
                     "Either BOF or EOF is True, or the current record has been deleted. "
                     "Requested operation requires a current record.");
}

}  // namespace

const Guid& Recordset::Iid() { return kRecordsetIid; }

Ref<Recordset> Recordset::FromTable(std::unique_ptr<ResultTable> table) {
  // Checked before the constructor narrows the 64-bit count to int32_t, which could not hold a
  // larger one.
  if (table->RowCount() > std::numeric_limits<int32_t>::max())
    throw RuntimeError(ErrorNumber::kOverflow, "A record set holds at most 2147483647 records.");
  return Ref<Recordset>::Adopt(new Recordset(std::move(table)));
}

// The counts are read through table_, as the parameter is already moved from; table_ must stay
// declared before them.
Recordset::Recordset(std::unique_ptr<ResultTable> table)
    : table_(std::move(table)),
      recordCount_(static_cast<int32_t>(table_->RowCount())),
      fieldCount_(table_->ColumnCount()) {}
Recordset::~Recordset() = default;

// Members are read directly, not through the exported accessors, which a shared library must
// call as if another library could replace them: the fill reads every value through here.
int32_t Recordset::RecordCount() const { return recordCount_; }
bool Recordset::Eof() const { return position_ >= recordCount_; }
bool Recordset::Bof() const { return recordCount_ == 0; }

void Recordset::MoveNext() {
  // Stepping off the last record is allowed: with 3 records position_ goes from 2 to 3, which is
  // EOF, and the next call raises.
  if (position_ >= recordCount_) NoCurrentRecord();
  ++position_;
}

void Recordset::MoveFirst() {
  if (recordCount_ == 0) NoCurrentRecord();
  position_ = 0;
}

Variant Recordset::Fields(const std::string& name) const {
  const int32_t index = table_->FindColumn(name);
  // The field is judged before the position, so an unknown name at EOF raises kItemNotFound, not
  // kNoCurrentRecord.
  if (index < 0) ItemNotFound();
  if (position_ >= recordCount_) NoCurrentRecord();
  return table_->Value(position_, index);
}

Variant Recordset::Fields(int32_t index) const {
  if (index < 0 || index >= fieldCount_) ItemNotFound();
  if (position_ >= recordCount_) NoCurrentRecord();
  return table_->Value(position_, index);
}

int32_t Recordset::FieldCount() const { return fieldCount_; }

// Needs no current record, so it works on an empty set too; the reference points into table_ and
// lives no longer than it.
const std::string& Recordset::FieldName(int32_t index) const {
  if (index < 0 || index >= fieldCount_) ItemNotFound();
  return table_->column(index).name;
}

IUnknown* Recordset::QueryInterface(const Guid& iid) { return AnswerIf(iid, {Iid()}); }

}  // namespace kq::ado
