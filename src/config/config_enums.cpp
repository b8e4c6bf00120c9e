/*
 * Turns a SpineBoneType into text through a switch, with ToString falling back to decimal digits
 * when the name lookup yields nullptr.
 */
#include "src/config/config_enums.h"

const char* SpineBoneTypeName(SpineBoneType value) {
  switch (value) {
// The # operator makes label and text from one token, so CASE(kua) returns "kua".
#define CASE(name)          \
  case SpineBoneType::name: \
    return #name;
    CASE(None)
    CASE(wuqi) CASE(maozi) CASE(Head) CASE(Hair) CASE(HairBack) CASE(HairTop) CASE(zuoshou) CASE(youshou)
        CASE(RightArm2) CASE(zuooshou) CASE(youxiaobi) CASE(Clothes) CASE(shenti) CASE(Armor) CASE(kua)
            CASE(zuobi) CASE(youbi) CASE(zuoxiaotui) CASE(youxiaotui) CASE(xiabai) CASE(xiabai2) CASE(xiabai3)
                CASE(xiabaiyou) CASE(xiabaizuo) CASE(youxiabai) CASE(zuoxiabai) CASE(zhuangshji) CASE(weijing)
                    CASE(Legs) CASE(zuodatui) CASE(youdatui) CASE(zuotui) CASE(youtui) CASE(zuojiao)
                        CASE(youjiao)
#undef CASE
  }
  // With no default label, unnamed values such as 105 leave the switch and land here.
  return nullptr;
}

std::string ToString(SpineBoneType value) {
  if (const char* name = SpineBoneTypeName(value)) return name;
  // 105 becomes "105".
  return std::to_string(static_cast<int32_t>(value));
}
