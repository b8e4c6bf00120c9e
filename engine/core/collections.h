// The collections the script asks native code to make, fills and hands
// back. They cross as copies: lists as script arrays, maps as plain script
// objects (integer keys as their text).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

using ListString = std::vector<std::string>;
using ListListString = std::vector<std::vector<std::string>>;
using ListInt = std::vector<int>;
using ListListInt = std::vector<std::vector<int>>;
using DictIntInt = std::map<int, int>;
using DictIntFloat = std::map<int, float>;
using DictIntString = std::map<int, std::string>;
using DictIntBool = std::map<int, bool>;
using DictStringString = std::map<std::string, std::string>;

}  // namespace engine
