// The intro video as the script drives it: Create, a play to onFinished
// through the cache copy, the refusals and the unbound constants.
function play(player, path, loader) {
  return new Promise((resolve) => {
    player.PlayFromStreamingAssets(path, loader, 0, -5, () => resolve("finished"), (e) => resolve("error: " + e));
  });
}

test("an MP4 plays through Create() to onFinished", async () => {
  const player = CS.PreludeVideoPlayer.Create();
  const loader = new CS.QuvinLoader();
  player.SetSpeed(2);
  assertEq(await play(player, "Video\\intro.mp4", loader), "finished");
  const errors = [];
  player.PlayFromStreamingAssets("Video/intro.mp4", loader, 0, 0, null, (e) => errors.push(e));
  assertEq(errors.join(), "PreludeVideoPlayer already disposed");
  player.Dispose();
});

test("a second play from the cache, muted, to the end", async () => {
  const player = new CS.PreludeVideoPlayer();
  player.SetMute(true);
  assertEq(await play(player, "Video/intro.mp4", new CS.QuvinLoader()), "finished");
  player.Dispose();
});

test("refusals and failures reach onError; call-backs may be left out", async () => {
  const player = CS.PreludeVideoPlayer.Create();
  const errors = [];
  player.PlayFromStreamingAssets("Video/intro.mp4", null, 0, 0, null, (e) => errors.push(e));
  player.PlayFromStreamingAssets("../intro.mp4", new CS.QuvinLoader(), 0, 0, null, (e) => errors.push(e));
  player.PlayFromStreamingAssets("Video/intro.mp4", null);
  assertEq(errors.join("|"), "PreludeVideoPlayer: relativePath or loader is null|PreludeVideoPlayer: invalid relativePath");
  const missing = CS.PreludeVideoPlayer.Create();
  const answer = await play(missing, "Video/missing.mp4", new CS.QuvinLoader());
  assert(answer.startsWith("error: PreludeVideoPlayer: copy video failed -> "), answer);
  missing.Dispose();
  player.Dispose();
});

test("the constants are not bound", () => {
  assertEq(CS.PreludeVideoPlayer.DefaultWidth, undefined);
  assertEq(CS.PreludeVideoPlayer.CacheFolder, undefined);
  assertEq(typeof CS.PreludeVideoPlayer.Create, "function");
});
