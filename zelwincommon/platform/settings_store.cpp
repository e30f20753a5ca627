#include "platform/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "zelsupport/paths.h"
#include "zelsupport/replacing_file.h"

namespace internal {

namespace {

// A store this large is no settings file of ours; it is set aside, not read.
constexpr off_t kMaxStoreBytes = off_t{16} << 20;

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Key and value names compare without regard to ASCII case, as on Windows; the spelling of
// the first creation is kept. Lookups go through indexes by the lower-case name, so that
// reading a file is linear in its size.
struct Key {
    std::string name;
    std::vector<std::pair<std::string, StoredValue>> values;
    std::unordered_map<std::string, size_t> index;

    void Put(const std::string& value_name, const StoredValue& v)
    {
        auto [at, added] = index.emplace(lower(value_name), values.size());
        if (added)
            values.emplace_back(value_name, v);
        else
            values[at->second].second = v;
    }
    const StoredValue* Get(const std::string& value_name) const
    {
        auto at = index.find(lower(value_name));
        return at == index.end() ? nullptr : &values[at->second].second;
    }
};

struct Contents {
    std::vector<Key> keys;
    std::unordered_map<std::string, size_t> index;
    bool damaged = false;  // lines that did not parse were dropped

    Key* Find(const std::string& key)
    {
        auto at = index.find(lower(key));
        return at == index.end() ? nullptr : &keys[at->second];
    }
    Key* Add(const std::string& key)
    {
        auto [at, added] = index.emplace(lower(key), keys.size());
        if (added) keys.push_back(Key{key, {}, {}});
        return &keys[at->second];
    }
    bool Exists(const std::string& key) const
    {
        if (key.empty()) return true;
        const std::string k = lower(key);
        if (index.count(k)) return true;
        for (const auto& [n, i] : index)  // the parent of another key exists too
            if (n.size() > k.size() && n.compare(0, k.size(), k) == 0 && n[k.size()] == '\\') return true;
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
bool unquote(std::string_view s, size_t& i, std::string& out)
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
                std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(static_cast<uint32_t>(v.dword)));
                s += buf;
            } else {
                s.append("\"").append(escape(v.text)).append("\"");
            }
            s += "\n";
        }
    }
    return s;
}

// One value line into the current key; false when it does not parse.
bool parse_value(std::string_view line, Key* current)
{
    size_t i = 0;
    std::string name;
    if (!current || !unquote(line, i, name) || i >= line.size() || line[i] != '=') return false;
    ++i;
    StoredValue v;
    if (line.substr(i, 6) == "dword:") {
        std::string hex(line.substr(i + 6));
        if (hex.empty() || hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        v.kind = StoredValue::kDword;
        v.dword = static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16)));
    } else {
        v.kind = StoredValue::kString;
        if (!unquote(line, i, v.text) || i != line.size()) return false;
    }
    current->Put(name, v);
    return true;
}

// Lines that do not parse are dropped, so a damaged line does not cost the rest of the store,
// and the contents say they are damaged.
Contents parse(std::string_view text)
{
    Contents c;
    Key* current = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[' && line.back() == ']') {
            current = c.Add(normalise_key(std::string(line.substr(1, line.size() - 2))));
            continue;
        }
        if (!parse_value(line, current)) c.damaged = true;
    }
    return c;
}

// The folder of the store, made when missing: only that folder itself, and for the default place
// also the configuration folder it lives in, never a chain of folders a mistyped path names.
bool ensure_folder(const std::string& path, bool default_place)
{
    const std::string folder = zelsupport::directory_of(path);
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = zelsupport::directory_of(folder);
    if (default_place && ::stat(parent.c_str(), &st) != 0 && ::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Holds an flock on "<store>.lock" for the life of the object.
class FileLock {
public:
    FileLock(const std::string& path, bool exclusive)
    {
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

// Empty contents for a missing file; nullopt when it exists but cannot be read. A file too large
// to be ours reads as empty and damaged.
std::optional<Contents> load(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return errno == ENOENT ? std::optional<Contents>(Contents{}) : std::nullopt;
    struct stat st;
    if (::fstat(::fileno(fp), &st) == 0 && st.st_size > kMaxStoreBytes) {
        std::fclose(fp);
        Contents c;
        c.damaged = true;
        return c;
    }
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    bool bad = std::ferror(fp) != 0;
    std::fclose(fp);
    if (bad) return std::nullopt;
    return parse(text);
}

// The file a write lands in: the end of its symbolic links.
std::string resolved(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// Writes the contents; a damaged file is first set aside as <file>.bad (said once, here), so the
// values that did not parse are never lost. False leaves the store as it was.
bool store(const std::string& path, const Contents& c)
{
    const std::string file = resolved(path);
    struct stat old;
    const bool set_aside = c.damaged && ::stat(file.c_str(), &old) == 0;
    if (set_aside) {
        const std::string bad = file + ".bad";
        if (::rename(file.c_str(), bad.c_str()) != 0) return false;
        std::fprintf(stderr, "settings file '%s' could not be read whole; it is kept as '%s', the values read go on\n",
                     path.c_str(), bad.c_str());
    }
    if (!zelsupport::write_file_atomically(file, serialise(c))) return false;
    if (set_aside) ::chmod(file.c_str(), old.st_mode & 07777);
    return true;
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

SettingsStore::SettingsStore() : m_path(DefaultPath())
{
    const char* file = std::getenv("ZEL_SETTINGS_FILE");
    m_default_place = !(file && *file);
}

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {}

bool SettingsStore::CreateKey(const std::string& key)
{
    std::string k = normalise_key(key);
    if (!usable_key(k) || !ensure_folder(m_path, m_default_place)) return false;
    FileLock lock(m_path, true);
    if (!lock.Held()) return false;
    std::optional<Contents> c = load(m_path);
    if (!c) return false;
    if (k.empty() || c->Exists(k)) return true;
    c->Add(k);
    return store(m_path, *c);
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
    if (const StoredValue* v = k->Get(name)) return *v;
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
    c->Add(kn)->Put(name, value);  // a key that exists only as the parent of another is added
    return store(m_path, *c);
}

}  // namespace internal
