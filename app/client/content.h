// Opening the content package and its first scene, for the runner.
#pragma once

#include <string>

class GameSettings;

/// Opens the package in `dir` in the settings' play mode; answers "" or an error.
std::string OpenContent(const std::string& dir, const GameSettings& settings);
/// Starts loading the package's first scene; answers "" or an error. A load
/// that fails in the frame loop quits the application and is kept for
/// FirstSceneError().
std::string LoadFirstScene();
/// Why the first scene did not load, or "".
const std::string& FirstSceneError();
