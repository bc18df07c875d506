// Built when the MariaDB client library was not found: the provider is known by name but
// cannot be opened.
#include "platform/ado/ado_error.h"
#include "platform/ado/mariadb_provider.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {

std::unique_ptr<Provider> OpenMariaDbProvider(const ConnectionString&, bool) {
  throw RuntimeError(AdoError::kProviderNotFound,
                     "Provider cannot be found: 'MariaDB' is not built into this system "
                     "(it was built without the MariaDB client library, libmariadb-dev).");
}

}  // namespace kq::ado
