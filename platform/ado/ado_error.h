#pragma once
#include <cstdint>

#include "platform/basic/runtime_error.h"

namespace kq::ado {

// Numbers of the failures this layer raises as kq::RuntimeError. The negative ones are the
// HRESULTs the original providers reported (ADO shows them as signed 32-bit numbers); the
// small ones are ADO's own error numbers.
namespace AdoError {
// The database rejected the command text (syntax, unknown table or column, a write on a
// read-only connection, a constraint) or the text held more than one statement. The
// description is the database's own message. 0x80040E14, DB_E_ERRORSINCOMMAND.
inline constexpr int32_t kCommandFailed = -2147217900;
// The command has `?` markers that the call gave no value for, or values for markers it does
// not have. 0x80040E10, DB_E_PARAMNOTOPTIONAL.
inline constexpr int32_t kParameterMismatch = -2147217904;
// The data source cannot be opened: the file is missing, unreadable or not a database, or the
// connection string cannot be read. 0x80004005, E_FAIL.
inline constexpr int32_t kOpenFailed = -2147467259;
// The database stayed locked by another program for longer than the connection waits (its
// "Busy Timeout", 5 seconds unless the connection string says otherwise). 0x80040E31,
// DB_E_ABORTLIMITREACHED, as ADO reports a timed-out command.
inline constexpr int32_t kDatabaseBusy = -2147217871;
// The database file cannot be read as a database any more: an I/O error, a damaged or
// foreign file, no memory. 0x80040E21, DB_E_ERRORSOCCURRED.
inline constexpr int32_t kDatabaseFault = -2147217887;
// The connection string names a provider this layer does not have.
inline constexpr int32_t kProviderNotFound = 3706;
// The connection is closed (Execute before Open or after Close).
inline constexpr int32_t kObjectClosed = 3704;
// Open on a connection that is already open.
inline constexpr int32_t kObjectOpen = 3705;
// A field name or ordinal the record set does not have.
inline constexpr int32_t kItemNotFound = 3265;
// A field read or a move while the record set is before its first or after its last record.
inline constexpr int32_t kNoCurrentRecord = 3021;
}  // namespace AdoError

// Whether `e` says the database could not answer, as opposed to rejecting a command: a
// caller that takes a failed query for "no such row" must not take this one so.
inline bool IsDatabaseUnavailable(const RuntimeError& e) {
  return e.number() == AdoError::kDatabaseBusy || e.number() == AdoError::kDatabaseFault;
}

}  // namespace kq::ado
