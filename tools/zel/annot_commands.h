#pragma once
// zel annot: the pieces its operations share.
#include <string>
#include <vector>

namespace zelannot {

inline constexpr const char* kProgram = "zel annot";

int layers(const std::vector<std::string>& args);
int export_units(const std::vector<std::string>& args);
int draw(std::vector<std::string> args);

// What a code of the annotation and layer files means, for a one-line message.
std::string reason(int code);

}  // namespace zelannot
