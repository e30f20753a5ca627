#pragma once
// The per-user settings store that stands in for the registry: typed values (a signed
// 32-bit DWORD or a string) under keys with backslash paths, kept in one text file.
//
// File: $ZEL_SETTINGS_FILE when set, else $XDG_CONFIG_HOME/Tepnor/registry.txt (default
// ~/.config/Tepnor/). Every call reads the file under a lock, and a call that changes it
// replaces it whole (through a symbolic link, to its target), so two processes never lose or
// corrupt each other's values and a crash leaves the last complete file. A change to a file
// with lines that do not parse first keeps it as <file>.bad and says so on standard error.
// A missing folder is made, but only the store's own folder (and, for the default place, the
// configuration folder that holds it). Reading is linear in the size of the file.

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
    bool m_default_place = false;  // the path is the default one, not $ZEL_SETTINGS_FILE
};

// "a\\b\\c" and "A\\B\\C\\" name the same key: duplicate and trailing separators dropped.
std::string normalise_key(const std::string& key);

}  // namespace internal
