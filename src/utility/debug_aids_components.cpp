// The debug aids by name, for scene and template documents.
#include "src/utility/debug_aids.h"

ENGINE_REGISTER_COMPONENT(DeltaFPS, "DeltaFPS")
ENGINE_REGISTER_COMPONENT(TTest, "TTest")
ENGINE_REGISTER_COMPONENT(ImportSFMgr, "ImportSFMgr")
ENGINE_REGISTER_COMPONENT(GOOnDestroy, "GOOnDestroy")
