"""Settings that run a development main script: the sample settings with
UseDevJS on and DevJSPath at a folder holding the given main.js."""
import json
import os

# Frames before the main script runs: the first scene's start-up waits
# twice 10 frames before the update, the second scene's start-up one frame
# for its configuration load.
START_FRAMES = 21


def write_dev_settings(tmp, source_dir, main_js, debug_port=0, **game_settings):
    """Writes tmp/dev/main.js and tmp/settings.json; answers the settings path."""
    dev = os.path.join(tmp, "dev")
    os.makedirs(dev, exist_ok=True)
    with open(os.path.join(dev, "main.js"), "w", encoding="utf-8") as f:
        f.write(main_js)
    with open(os.path.join(source_dir, "sample/settings.json"), encoding="utf-8") as f:
        settings = json.load(f)
    settings["GameSettings"].update({"UseDevJS": True, "DevJSPath": dev, "ScriptDebugPort": debug_port})
    settings["GameSettings"].update(game_settings)
    # The start-up's hot-load switch request then fails at once (no URL), so
    # a start takes a fixed number of frames (START_FRAMES) on the manual clock.
    settings["GameConst"]["r5vVisibleUrl"] = ""
    path = os.path.join(tmp, "settings.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(settings, f)
    return path
