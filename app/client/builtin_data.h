// The sample's first scene and start package as compiled into the runner.
#pragma once

extern const char* const kBuiltinFirstScene;
extern const char* const kBuiltinGameStartPackage;
