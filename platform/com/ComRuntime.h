// The component runtime of the system, as far as the programs use it:
// initialising it on the thread with its security, and the management
// service (namespace "ROOT\CIMV2") answering WQL queries.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qmv::platform {

// One result object of a query: property name to text (nothing for null).
using ManagementObject = std::map<std::string, std::optional<std::string>>;

class ComRuntime {
  public:
    virtual ~ComRuntime() = default;
    virtual bool initialize() = 0;
    // Authentication level "packet", impersonation, no capabilities.
    virtual bool initializeSecurity() = 0;
    virtual void uninitialize() = 0;
    // Creates the locator, connects to ROOT\CIMV2, sets the proxy blanket and
    // runs the query forward-only; nothing when any of these fails. The
    // objects come in the order the enumerator hands them out.
    virtual std::optional<std::vector<ManagementObject>> query(const std::string& wql) = 0;
};

}  // namespace qmv::platform
