#pragma once
// The per-user settings store that stands in for the registry: typed values (a signed
// 32-bit DWORD or a string) under keys with backslash paths, kept in one text file.
//
// File: $ZEL_SETTINGS_FILE when set, else $XDG_CONFIG_HOME/Tepnor/registry.txt (default
// ~/.config/Tepnor/). Every call reads the file under a lock, and a call that changes it
// writes a temporary file beside it and renames it over the old one, so two processes
// never lose or corrupt each other's values and a crash leaves the last complete file.

#include <cstdint>
#include <optional>
#include <string>

namespace internal {

struct StoredValue {
    enum Kind { kDword, kString } kind = kDword;
    int32_t dword = 0;
    std::string text;
};

class SettingsStore {
public:
    // The store of the current environment (path resolved at each construction).
    SettingsStore();
    explicit SettingsStore(std::string path);

    const std::string& Path() const { return m_path; }

    // Creates the key (and its parents) when missing. False when the store cannot be written.
    bool CreateKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    // Reads a value; empty when the key or the value is missing or the file cannot be read.
    std::optional<StoredValue> Get(const std::string& key, const std::string& name) const;
    // Sets a value in an existing key; false when the key does not exist or the write fails.
    bool Set(const std::string& key, const std::string& name, const StoredValue& value);

    static std::string DefaultPath();

private:
    std::string m_path;
};

// "a\\b\\c" and "A\\B\\C\\" name the same key: duplicate and trailing separators dropped.
std::string normalise_key(const std::string& key);

}  // namespace internal
