// The content folder and the first scene, for the runner.
#pragma once

#include <memory>
#include <string>

class GameSettings;

/// Checks the content folder `dir` (it holds the package folder Main/) and
/// the bundle protection, and makes `dir` the streaming-assets folder the
/// hot update opens the package from; answers "" or an error.
std::string OpenContent(const std::string& dir, const GameSettings& settings);
/// Builds the first scene from the built-in resources, its Boot referring
/// to `settings`; answers "" or an error. From then on a content package without its scene, or a failing
/// load of the scene the hot update hands over to, quits the application
/// and is kept for FirstSceneError().
std::string LoadFirstScene(const std::shared_ptr<GameSettings>& settings);
/// Why the content's scene did not load, or "".
const std::string& FirstSceneError();
