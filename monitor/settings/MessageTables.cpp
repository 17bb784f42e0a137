/*
 * Checks each number against its table's bounds before indexing, so 250 never reaches the message
 * array.
 */
#include "monitor/settings/MessageTables.h"

namespace qmv::monitor {

namespace {
// Has static lifetime because the lookups return references to it that outlive the call.
const std::string kNone;
}

const std::string& LanguageTables::message(int n) const {
    return n >= 0 && n < kMessageCount ? MessageTable[static_cast<size_t>(n)].text : kNone;
}

const std::string& LanguageTables::messageSize(int n) const {
    return n >= 0 && n < kMessageCount ? MessageTable[static_cast<size_t>(n)].size : kNone;
}

const std::string& LanguageTables::title(int n) const {
    return n >= 0 && n < kTitleCount ? TitleTable[static_cast<size_t>(n)] : kNone;
}

}  // namespace qmv::monitor
