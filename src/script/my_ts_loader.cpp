#include "src/script/my_ts_loader.h"

#include "src/script/ts_main.h"

bool MyTSLoader::FileExists(const std::string& filepath) { return TSMain::Inst()->JSExists(filepath); }

std::optional<std::string> MyTSLoader::ReadFile(const std::string& filepath, std::string& debugpath) {
  debugpath = filepath;
  return TSMain::Inst()->GetJS(filepath);
}
