#pragma once
// zel ppf: any described project file to its records and back, by the kind's table alone.
#include <cstdint>
#include <string>
#include <vector>

#include "ppf_kinds.h"

namespace zelppf {

struct DecodedRecord {
    int64_t offset;
    int32_t tag;
    const RecordDescription* description;
    Json values;  // in file order; one array per repeated entry
};

struct Decoded {
    int32_t file_id = 0;
    const KindDescription* kind = nullptr;  // null: a kind without a description
    char order = 'I';
    int64_t size = 0;
    std::vector<DecodedRecord> records;
    Json sections = Json::object();  // a file without tags: key -> entries
    bool ended = false;              // the end tag was met (or, without tags, every section read)
    int64_t end_offset = -1;
    int32_t end_tag = 0;
    int error = 1;  // 1, or the code of the damage found at error_offset
    int64_t error_offset = -1;
    std::string detail;
};

// The whole file as far as it is sound.
Decoded decode(const std::vector<unsigned char>& bytes);

// {"file_id", "kind", "byte_order", "size", "records": [...], "end": {...}} (sections in place of
// records for a file without tags; "error" in place of "end" for a damaged file).
Json to_json(const Decoded& decoded);

// The little-endian file of a JSON form. False with the code and a one-line reason.
bool encode(const Json& doc, std::vector<unsigned char>* out, int* code, std::string* why);

// Texts of project files are code page 932 (Shift-JIS), the programs' own are UTF-8. False when the
// text cannot be converted.
bool cp932_of_utf8(const std::string& utf8, std::string* cp932);
bool utf8_of_cp932(const std::string& cp932, std::string* utf8);

// A value as the dump shows it (its JSON text).
std::string value_text(const Json& value);

}  // namespace zelppf
