#pragma once

namespace kq::com {

// Forgets the failure LastServerError() reports, before a new call into a server.
void ClearLastServerError();

}  // namespace kq::com
