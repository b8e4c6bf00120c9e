// Development main script: music with the script's default arguments and an
// awaited effect from the sample's Ogg files, on the scene's "AudioHook".
const { AudioMgr, SoundEffect, Log } = CS;
const results = [];
const check = (what, ok) => results.push((ok ? "PASS " : "FAIL ") + what);
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function run() {
  const m = AudioMgr.Instance;
  check("one manager", AudioMgr.Instance === m && new AudioMgr() === m);
  check("the hook is the scene's object", m.hook !== null && m.hook.name === "AudioHook");
  check("volumes and switches at first start", m.GetVolume(1) === 1 && m.IsEnabled(2) === true);
  check("the fade speed", Math.abs(m.FadeSpeed - 0.023333) < 1e-6);
  let threw = "";
  try {
    m.SetVolume(4, 0.5);
  } catch (e) {
    threw = String(e.message);
  }
  check("type 4 raises a missing key", threw.includes("The given key '4' was not present"));

  m.PlayBackgroundMusic(1);  // fade by default; nothing plays yet, so it starts at once
  const e = await m.PlaySoundEffect(3);  // timeScale 1, no loop
  check("the effect is answered", e instanceof SoundEffect);
  check("its file", e.file === 3);
  check("loaded", e.isLoading === false);
  check("its length", Math.abs(e.duration - 0.5) < 1e-4);
  check("it plays from the start", e.time < 0.1 && e.IsOver() === false);
  const source = e.audioSource;
  check("on a source of its own", source !== null && source.isPlaying === true && source.loop === false);
  check("at the row's volume", Math.abs(source.volume - 1) < 1e-6 && source.mute === false);
  e.time = 0.125;
  check("a field the script writes", e.time === 0.125);

  await wait(700);
  check("over after its length", e.IsOver() === true && source.isPlaying === false);
  check("its time at the end", Math.abs(e.time - e.duration) < 1e-6);
  const again = await m.PlaySoundEffect(4, 1, true);
  check("the finished source is reused", again !== null && again.audioSource === source);
  check("the old record gave it up", e.audioSource === null);
  check("looping", again.audioSource.loop === true && again.IsOver() === false);
  m.SetEnabled(2, false);
  check("effects off stop it", again.IsOver() === true);
  check("and answer none", (await m.PlaySoundEffect(3)) === null);
  m.SetEnabled(2, true);
  let rejected = "";
  try {
    await m.PlaySoundEffect(12345);
  } catch (err) {
    rejected = String(err.message);
  }
  check("an id without a row rejects", rejected.includes("no row 12345"));
  m.StopBackgroundMusic();
  m.mute = true;
  check("mute reads back", m.mute === true);
}

run()
  .catch((e) => check("no exception: " + e, false))
  .then(() => {
    for (const r of results) Log.LogInfo("[e2e] " + r);
    Log.LogInfo("[e2e] done");
  });
