#pragma once
// A workbook file that cannot be read is refused as the application refuses it: 1004 naming the
// file and why. Each codec passes its own error for a damaged file and the call that reads it.
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook {

template <class FormatError, class Read>
std::unique_ptr<Workbook> ReadOrRefuse(const std::string& name, Read&& read) {
  auto refuse = [&](const std::string& why) {
    return RuntimeError(ErrorNumber::kApplication, "Cannot open \"" + name + "\": " + why);
  };
  try {
    return read();
  } catch (const FormatError& e) {
    throw refuse(e.what());
  } catch (const std::bad_alloc&) {
    throw refuse("not enough memory to read it");
  } catch (const std::length_error&) {
    throw refuse("not enough memory to read it");
  } catch (const RuntimeError&) {
    throw;
  } catch (const std::system_error&) {
    throw;
  } catch (const std::exception& e) {
    throw refuse(std::string("it could not be read (") + e.what() + ")");
  }
}

}  // namespace kq::workbook
