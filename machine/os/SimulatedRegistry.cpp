/*
 * Builds the keys once, from the description's sections, and answers lookups from them. Paths and
 * value names are folded to lower case both when stored and when looked up, so a match ignores
 * case. An opened key is a view onto the stored map, so the registry has to outlive the keys it
 * hands out.
 */
#include "machine/os/SimulatedRegistry.h"

#include <charconv>

#include "machine/os/CaselessNames.h"

namespace qmv::machine {

namespace {

constexpr const char kDwordPrefix[] = "dword:";

class OpenKey final : public platform::RegistryKey {
  public:
    explicit OpenKey(const SimulatedRegistry::Key& key) : key_(key) {}
    // An absent value and one of the other type both give nullopt. Nothing is converted: a string
    // "2" cannot be read as an integer.
    std::optional<std::uint32_t> readInteger(const std::string& name) override {
        const auto* v = find(name);
        if (v == nullptr || !std::holds_alternative<std::uint32_t>(*v)) return std::nullopt;
        return std::get<std::uint32_t>(*v);
    }
    std::optional<std::string> readString(const std::string& name) override {
        const auto* v = find(name);
        if (v == nullptr || !std::holds_alternative<std::string>(*v)) return std::nullopt;
        return std::get<std::string>(*v);
    }

  private:
    const SimulatedRegistry::Value* find(const std::string& name) const {
        auto it = key_.find(lowerCase(name));
        return it == key_.end() ? nullptr : &it->second;
    }
    const SimulatedRegistry::Key& key_;
};

}  // namespace

SimulatedRegistry::SimulatedRegistry(const MachineDescription& description) {
    for (const auto* s : description.all("registry")) {
        if (s->argument.empty()) s->fail("needs the key's path: [registry PATH]");
        // Sections whose paths differ only in case share one key, and a value named twice keeps
        // the last entry.
        Key& key = keys_[lowerCase(s->argument)];
        for (const auto& e : s->entries) {
            if (e.value.rfind(kDwordPrefix, 0) == 0) {
                std::uint32_t n = 0;
                // sizeof counts the terminating zero: 7 - 1 = 6 skips exactly "dword:".
                const char* first = e.value.data() + sizeof kDwordPrefix - 1;
                const char* last = e.value.data() + e.value.size();
                auto [end, ec] = std::from_chars(first, last, n);
                // All of the rest must be a decimal number of 32 bits: "dword:0x10" stops at the x
                // and "dword:4294967296" is out of range.
                if (ec != std::errc{} || end != last || first == last)
                    s->fail(e, "'" + e.value + "' is not dword:NUMBER");
                key[lowerCase(e.key)] = n;
            } else {
                key[lowerCase(e.key)] = e.value;
            }
        }
    }
}

std::unique_ptr<platform::RegistryKey> SimulatedRegistry::openLocalMachine(
    const std::string& path) {
    auto it = keys_.find(lowerCase(path));
    if (it == keys_.end()) return nullptr;
    return std::make_unique<OpenKey>(it->second);
}

}  // namespace qmv::machine
