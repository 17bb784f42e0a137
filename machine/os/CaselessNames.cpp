/*
 * Compares names by lowering both sides, and searches a folder by walking its entries.
 */
#include "machine/os/CaselessNames.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace qmv::machine {

namespace fs = std::filesystem;

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values, so characters pass through unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An entry of the wrong kind does not end the search, since another spelling may still fit. An
// unreadable folder gives nothing instead of throwing.
std::optional<fs::path> entryNamed(const fs::path& folder, const std::string& name,
                                   EntryKind kind) {
    std::error_code ec;
    const std::string wanted = lowerCase(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lowerCase(it->path().filename().string()) != wanted) continue;
        const bool fits = kind == EntryKind::File ? it->is_regular_file(ec) : it->is_directory(ec);
        if (fits) return it->path();
    }
    return std::nullopt;
}

}  // namespace qmv::machine
