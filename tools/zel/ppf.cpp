// zel ppf: show, rewrite, build and change any described tagged project file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "ppf_codec.h"
#include "whole_file.h"
#include "zelcli/toolkit.h"
#include "zelcommon/language.h"

namespace {

using zelppf::Json;

const char kProgram[] = "zel ppf";
const char kUsage[] =
    "usage: zel ppf dump [--json] FILE     every record: offset, tag, member, values\n"
    "       zel ppf rewrite IN OUT         the kind's reader, then its writer (OUT little-endian)\n"
    "       zel ppf build OUT [JSON]       the file of a --json form (standard input without JSON)\n"
    "       zel ppf set FILE TAG VALUE...  the first record of that tag gets these values\n"
    "       zel ppf kinds                  the kinds of file it knows\n"
    "\n"
    "Texts are code page 932 in the file and UTF-8 here ({\"hex\": ...} when they are not);\n"
    "numbers read back exactly (\"nan\", \"inf\", \"-inf\"). A damaged file is shown up to the damage\n"
    "and the command fails naming the offset and the code.\n";

int failed(const std::string& file, int code, int64_t offset = -1, const std::string& detail = {})
{
    return zelppf::failed(kProgram, file, code, offset, detail);
}

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel ppf --help')", zelcli::kExitUsage);
}

// False means only that the file could not be read, and *exit_code is set only then. Damage found
// while decoding still returns true and stays in d->error, because callers differ: dump shows what
// was decoded, set refuses.
bool load(const std::string& path, zelppf::Decoded* d, int* exit_code)
{
    std::vector<unsigned char> bytes;
    int rc = zelfiles::read_whole_file(path, &bytes);
    if (rc != 1) return *exit_code = failed(path, rc), false;
    *d = zelppf::decode(bytes);
    return true;
}

void print_text_dump(const zelppf::Decoded& d)
{
    std::printf("file_id %d\nkind %s\nbyte_order %c\nsize %lld\n", d.file_id, d.kind ? d.kind->name : "unknown",
                d.order, static_cast<long long>(d.size));
    // Files made of tagged records fill d.records; the loop after this one prints named sections,
    // each as its entry count and then its numbered entries.
    for (const zelppf::DecodedRecord& r : d.records) {
        std::string values;
        for (const Json& v : r.values) values += " " + zelppf::value_text(v);
        std::printf("%10lld %6d %-20s%s\n", static_cast<long long>(r.offset), r.tag, r.description->member,
                    values.c_str());
    }
    for (const auto& [key, entries] : d.sections.items()) {
        std::printf("%s %zu\n", key.c_str(), entries.size());
        size_t i = 0;
        for (const Json& e : entries) {
            std::string values;
            for (const Json& v : e) values += " " + zelppf::value_text(v);
            std::printf("%s[%zu]%s\n", key.c_str(), i++, values.c_str());
        }
    }
    // The end line appears only when an end tag was found at a known offset, so a file cut short
    // shows none.
    if (d.ended && d.end_offset >= 0) std::printf("%10lld %6d end\n", static_cast<long long>(d.end_offset), d.end_tag);
}

int dump(const std::vector<std::string>& args)
{
    bool json = false;
    std::vector<zelcli::Option> options = {zelcli::flag("--json", &json, "the JSON form")};
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "ppf dump", &a);
    if (why.empty() && a.positional.size() != 1) why = "dump needs one FILE";
    if (!why.empty()) return usage(why);
    zelppf::Decoded d;
    int exit_code;
    if (!load(a.positional[0], &d, &exit_code)) return exit_code;
    if (json)
        std::printf("%s\n", zelppf::to_json(d).dump().c_str());
    else
        print_text_dump(d);
    // Flushed before the failure is reported, so that the decoded records come out ahead of the
    // message on standard error.
    std::fflush(stdout);
    // The damage is reported after the good part was printed, so a failing dump can still have
    // useful output.
    if (d.error != 1) return failed(a.positional[0], d.error, d.error_offset, d.detail);
    return zelcli::kExitOk;
}

// Some readers and writers print what they read or write on standard output; rewrite prints
// nothing of its own there, so their lines go to standard error.
template <typename Work>
int library_output_to_stderr(Work work)
{
    // Text already buffered belongs to the real standard output; without this flush it would
    // follow the descriptor to standard error.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    // If dup failed there would be no way back, so standard output is then left alone and the work
    // runs all the same.
    if (saved >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    int rc = work();
    // Flushed while descriptor 1 still points at standard error; otherwise the library's buffered
    // lines would appear on standard output after the switch back.
    std::fflush(stdout);
    if (saved >= 0) {
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    return rc;
}

int rewrite(const std::vector<std::string>& args)
{
    if (args.size() != 2) return usage("rewrite needs IN and OUT");
    zelppf::Decoded d;
    int exit_code;
    if (!load(args[0], &d, &exit_code)) return exit_code;
    // Without a known kind there is no reader to call. Damage in a file of a known kind does not
    // stop rewrite here: the kind's own reader decides on it.
    if (!d.kind) return failed(args[0], d.error, d.error_offset, d.detail);
    if (!d.kind->rewrite) return zelcli::fail(kProgram, std::string("no reader and writer for ") + d.kind->name, 1);
    // The bytes behind the end tag: with size 1000, the end tag at 100 and 4-byte tags, 1000 - 100
    // - 4 = 896. Without an end tag this is 0, and the check below passes.
    const int64_t after_end = d.ended ? d.size - d.end_offset - d.kind->tag_bytes : 0;
    if (d.kind->trailing_data && after_end > 0)
        return zelcli::fail(kProgram,
                            zelcli::quoted(args[0]) + ": " + std::to_string(after_end) +
                                " bytes of data after the header, which rewrite would not carry",
                            zelcli::kExitFailure);
    int rc = library_output_to_stderr([&] { return d.kind->rewrite(args[0].c_str(), args[1].c_str(), d); });
    if (rc != 1) return failed(args[0] + " -> " + args[1], rc);
    return zelcli::kExitOk;
}

int write_encoded(const std::string& out, const Json& doc, const std::string& source)
{
    std::vector<unsigned char> bytes;
    int code;
    std::string why;
    // The whole file is encoded in memory first, so a document that is refused leaves the output
    // path untouched.
    if (!zelppf::encode(doc, &bytes, &code, &why)) return failed(source, code, -1, why);
    int rc = zelfiles::write_whole_file(out, bytes);
    if (rc != 1) return failed(out, rc);
    return zelcli::kExitOk;
}

int build(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) return usage("build needs OUT and at most one JSON file");
    std::string text, source = args.size() == 2 ? args[1] : "standard input";
    if (args.size() == 2) {
        std::vector<unsigned char> bytes;
        int rc = zelfiles::read_whole_file(args[1], &bytes);
        if (rc != 1) return failed(args[1], rc);
        text.assign(bytes.begin(), bytes.end());
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    // With the last argument false the parser throws nothing on bad input and returns a discarded
    // value, which the next line tests.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return failed(source, 48, -1, "not JSON");
    return write_encoded(args[0], doc, source);
}

// A command-line value as the record's present value at that place is typed: texts stay texts.
Json typed_value(const std::string& arg, const Json* present)
{
    // An object counts as text as well, since a text that is not valid code page 932 is shown as
    // {"hex": ...}. So for a text field "007" stays "007" and does not become 7.
    const bool wants_text = present && (present->is_string() || present->is_object());
    if (!wants_text) {
        // Integers are tried first so that "5" stays an integer; "1.5" fails here and becomes a
        // double. What is neither is passed on as text, and encode judges it.
        long long n;
        if (zelcli::parse_integer(arg, INT64_MIN, INT64_MAX, &n)) return n;
        double d;
        if (zelcli::parse_number(arg, &d)) return d;
    }
    return arg;
}

// Gives the single values in reading order, so each can be paired with one command-line word:
// [[5,1,2],[9,4,5]] becomes 5,1,2,9,4,5. Objects are kept whole, since a hex text is one value.
void flatten(const Json& v, std::vector<Json>& out)
{
    if (v.is_array())
        for (const Json& e : v) flatten(e, out);
    else
        out.push_back(v);
}

int set(const std::vector<std::string>& args)
{
    long long tag;
    if (args.size() < 2) return usage("set needs FILE, TAG and the values");
    if (!zelcli::parse_integer(args[1], INT32_MIN, INT32_MAX, &tag)) return usage("bad TAG " + zelcli::quoted(args[1]));
    zelppf::Decoded d;
    int exit_code;
    if (!load(args[0], &d, &exit_code)) return exit_code;
    // Only what was decoded would be written back, so a damaged file is refused before it can lose
    // the rest.
    if (d.error != 1) return failed(args[0], d.error, d.error_offset, d.detail);
    // The file is written anew from its records: what follows them (a tiled image's pixels) would go.
    const int64_t end = d.end_offset + (d.kind ? d.kind->tag_bytes : 4);
    // With the end tag at 200 and 4-byte tags the records end at 204; a file of 300 bytes then
    // holds 96 more, and set stops.
    if (d.ended && d.end_offset >= 0 && d.size > end)
        return zelcli::fail(kProgram,
                            zelcli::quoted(args[0]) + " holds " + std::to_string(d.size - end) +
                                " bytes after its records, which set would lose (a tiled image: zel ppt edit)",
                            1);
    Json doc = zelppf::to_json(d);
    if (!doc.contains("records")) return zelcli::fail(kProgram, "a file without records: use build", 1);
    // The first record with the tag is changed and the function returns from inside the loop, so
    // later records with the same tag keep their values.
    for (Json& rec : doc["records"]) {
        if (rec["tag"] != tag) continue;
        std::vector<Json> present;
        flatten(rec["values"], present);
        Json values = Json::array();
        // Word i belongs to the old value i - 2, as words 0 and 1 are FILE and TAG. A word beyond
        // the old values has nothing to be typed after and goes by its own form.
        for (size_t i = 2; i < args.size(); ++i)
            values.push_back(typed_value(args[i], i - 2 < present.size() ? &present[i - 2] : nullptr));
        rec["values"] = values;
        // The output is the input file itself, replaced only once the changed document has been
        // encoded.
        return write_encoded(args[0], doc, args[0]);
    }
    return zelcli::fail(kProgram, zelcli::quoted(args[0]) + ": no record " + std::to_string(tag), 1);
}

int kinds()
{
    for (const zelppf::KindDescription& k : zelppf::described_kinds()) std::printf("%d %s\n", k.file_id, k.name);
    return zelcli::kExitOk;
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    // This must come first, because the next test reads args[0].
    if (args.empty()) return usage("missing action");
    // set is left out because its words are values to store, and one of them may look like a
    // request for help.
    if (zelcli::asks_for_help(args) && args[0] != "set") {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    const std::string action = args[0];
    args.erase(args.begin());
    if (action == "dump") return dump(args);
    if (action == "rewrite") return rewrite(args);
    if (action == "build") return build(args);
    if (action == "set") return set(args);
    if (action == "kinds" && args.empty()) return kinds();
    return usage("unknown action " + zelcli::quoted(action));
}

}  // namespace

ZEL_SUBCOMMAND(ppf, "ppf", "tagged project files: dump (--json), rewrite, build, set", run);
