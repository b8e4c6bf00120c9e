// Opening the content package and its first scene, for the runner.
#pragma once

#include <string>

class GameSettings;

/// Opens the package in `dir` in the settings' play mode; answers "" or an error.
std::string OpenContent(const std::string& dir, const GameSettings& settings);
/// Loads the package's first scene; answers "" or an error.
std::string LoadFirstScene();
