#include "platform/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "zelsupport/paths.h"
#include "zelsupport/replacing_file.h"

namespace internal {

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// Key and value names compare without regard to ASCII case, as on Windows; the spelling of
// the first creation is kept.
struct Key {
    std::string name;
    std::vector<std::pair<std::string, StoredValue>> values;
};

struct Contents {
    std::vector<Key> keys;

    Key* Find(const std::string& key)
    {
        std::string k = lower(key);
        for (Key& e : keys)
            if (lower(e.name) == k) return &e;
        return nullptr;
    }
    bool Exists(const std::string& key) const
    {
        if (key.empty()) return true;
        std::string k = lower(key);
        for (const Key& e : keys) {
            std::string n = lower(e.name);
            if (n == k || (n.size() > k.size() && n.compare(0, k.size(), k) == 0 && n[k.size()] == '\\')) return true;
        }
        return false;
    }
};

std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reads a quoted string starting at s[i] == '"'; i ends after the closing quote.
bool unquote(const std::string& s, size_t& i, std::string& out)
{
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n;
        } else {
            out += c;
        }
    }
    return false;
}

std::string serialise(const Contents& c)
{
    std::string s = "; Tepnor settings store: keys in brackets, values as \"name\"=dword:hex or \"name\"=\"text\"\n";
    for (const Key& k : c.keys) {
        s.append("\n[").append(k.name).append("]\n");
        for (const auto& [name, v] : k.values) {
            s.append("\"").append(escape(name)).append("\"=");
            if (v.kind == StoredValue::kDword) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", (unsigned)(uint32_t)v.dword);
                s += buf;
            } else {
                s.append("\"").append(escape(v.text)).append("\"");
            }
            s += "\n";
        }
    }
    return s;
}

// Lines that do not parse are dropped: a damaged line must not cost the rest of the store.
Contents parse(const std::string& text)
{
    Contents c;
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[' && line.back() == ']') {
            std::string name = normalise_key(line.substr(1, line.size() - 2));
            current = c.Find(name);
            if (!current) {
                c.keys.push_back(Key{name, {}});
                current = &c.keys.back();
            }
            continue;
        }
        if (!current) continue;
        size_t i = 0;
        std::string name;
        if (!unquote(line, i, name) || i >= line.size() || line[i] != '=') continue;
        ++i;
        StoredValue v;
        if (line.compare(i, 6, "dword:") == 0) {
            std::string hex = line.substr(i + 6);
            if (hex.empty() || hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                continue;
            v.kind = StoredValue::kDword;
            v.dword = (int32_t)(uint32_t)std::strtoul(hex.c_str(), nullptr, 16);
        } else {
            v.kind = StoredValue::kString;
            if (!unquote(line, i, v.text)) continue;
        }
        bool replaced = false;
        for (auto& [n, old] : current->values)
            if (lower(n) == lower(name)) {
                old = v;
                replaced = true;
            }
        if (!replaced) current->values.emplace_back(name, v);
    }
    return c;
}

bool make_dirs(const std::string& dir)
{
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Holds an flock on "<store>.lock" for the life of the object.
class FileLock {
public:
    FileLock(const std::string& path, bool exclusive)
    {
        make_dirs(zelsupport::directory_of(path));
        m_fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            int rc;
            do rc = flock(m_fd, exclusive ? LOCK_EX : LOCK_SH);
            while (rc != 0 && errno == EINTR);
            if (rc != 0) {
                close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0) close(m_fd);  // releases the lock
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Empty contents for a missing file; nullopt when it exists but cannot be read.
std::optional<Contents> load(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return errno == ENOENT ? std::optional<Contents>(Contents{}) : std::nullopt;
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    bool bad = std::ferror(fp) != 0;
    std::fclose(fp);
    if (bad) return std::nullopt;
    return parse(text);
}

// A key name must fit on its bracketed line.
bool usable_key(const std::string& k) { return k.find_first_of("\r\n]") == std::string::npos; }

}  // namespace

std::string normalise_key(const std::string& key)
{
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string SettingsStore::DefaultPath()
{
    const char* file = std::getenv("ZEL_SETTINGS_FILE");
    if (file && *file) return file;
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            struct passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/Tepnor/registry.txt";
}

SettingsStore::SettingsStore() : m_path(DefaultPath()) {}

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {}

bool SettingsStore::CreateKey(const std::string& key)
{
    std::string k = normalise_key(key);
    if (!usable_key(k)) return false;
    FileLock lock(m_path, true);
    if (!lock.Held()) return false;
    std::optional<Contents> c = load(m_path);
    if (!c) return false;
    if (k.empty() || c->Exists(k)) return true;
    c->keys.push_back(Key{k, {}});
    return zelsupport::write_file_atomically(m_path, serialise(*c));
}

bool SettingsStore::KeyExists(const std::string& key) const
{
    FileLock lock(m_path, false);
    std::optional<Contents> c = load(m_path);
    return c && c->Exists(normalise_key(key));
}

std::optional<StoredValue> SettingsStore::Get(const std::string& key, const std::string& name) const
{
    FileLock lock(m_path, false);
    std::optional<Contents> c = load(m_path);
    if (!c) return std::nullopt;
    Key* k = c->Find(normalise_key(key));
    if (!k) return std::nullopt;
    for (const auto& [n, v] : k->values)
        if (lower(n) == lower(name)) return v;
    return std::nullopt;
}

bool SettingsStore::Set(const std::string& key, const std::string& name, const StoredValue& value)
{
    std::string kn = normalise_key(key);
    if (!usable_key(kn)) return false;
    FileLock lock(m_path, true);
    if (!lock.Held()) return false;
    std::optional<Contents> c = load(m_path);
    if (!c || !c->Exists(kn)) return false;
    Key* k = c->Find(kn);
    if (!k) {  // exists only as the parent of another key
        c->keys.push_back(Key{kn, {}});
        k = &c->keys.back();
    }
    bool replaced = false;
    for (auto& [n, v] : k->values)
        if (lower(n) == lower(name)) {
            v = value;
            replaced = true;
        }
    if (!replaced) k->values.emplace_back(name, value);
    return zelsupport::write_file_atomically(m_path, serialise(*c));
}

}  // namespace internal
