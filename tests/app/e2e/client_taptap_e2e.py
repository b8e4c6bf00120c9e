"""The client with TapTap's SDK (SdkType 1): a device profile scripts the
TapTap and store stand-ins, and the development main script logs in, sees
the compliance success event, starts the store with the sample's four
charge products and buys one (call-back 1), then shows a rewarded ad
through its events in order. No line carries the client token.

  client_taptap_e2e.py CLIENT SOURCE_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

from dev_script import write_dev_settings

client, source_dir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
TOKEN = "E2ETapTapToken0000000000000000000000xyz"
PROFILE = {
    "platform": "Android",
    "taptap": {"login": [{"unionId": "e2e-union", "openId": "e2e-open", "name": "E2E"}],
               "ageRange": [18], "startup": [[[500, "ok"]]]},
    "purchasing": {"purchase": [{"transactionId": "E2E-T1", "receipt": "E2E-RECEIPT"}]},
    "ads": {"version": "e2e-3.0",
            "afterShow": {"reward": ["shown", "click", {"verify": [True, 10, "gold"]}, "closed"]}},
}

with tempfile.TemporaryDirectory() as tmp:
    script = open(os.path.join(here, "taptap_main.js"), encoding="utf-8").read()
    settings = write_dev_settings(tmp, source_dir, script, SdkType=1, TapTapClientToken=TOKEN)
    profile_path = os.path.join(tmp, "device.json")
    with open(profile_path, "w", encoding="utf-8") as f:
        json.dump(PROFILE, f)
    out = subprocess.run([client, "--settings", settings, "--data", os.path.join(tmp, "data"),
                          "--device", profile_path, "--frames", "300", "--clock", "manual"],
                         capture_output=True, text=True, timeout=120)
    log = out.stdout + out.stderr
    print(log)
    assert out.returncode == 0, out.returncode
    # The second scene's start-up starts purchases before the script runs;
    # the script's own InitIAP is then a repeat.
    expected = ["[Boot_R5V] 配置表解析完成，ChargeConfig 商品数：4",
                "[TapTapSDKMgr] IAP 注册商品 4 个: 6001, 6002, 6003, 6010",
                "[taptap] manager type 1 ready false", "[taptap] login done true", "[taptap] login true e2e-union",
                "[taptap] compliance 500", "[taptap] compliance success 500",
                "[taptap] compliance started true age 18", "[taptap] compliance checked true true",
                "[TapTapSDKMgr] IAP 初始化已启动过，忽略重复调用", "[taptap] store ready true",
                "[TapTapIAP] 发起购买: 6001, payload: e2e-union|6001|",
                "[TapTapIAP] 购买成功: 6001, transactionId: E2E-T1", "[taptap] purchase 1 E2E-T1 e2e-union",
                "[DirichletAdMgr] init success, version=e2e-3.0", "[taptap] ad shown true",
                "[taptap] ad events DIRICHLET_AD_INIT_SUCCESS() DIRICHLET_AD_REWARD_LOADED(9001) "
                "DIRICHLET_AD_REWARD_SHOW(9001) DIRICHLET_AD_REWARD_CLICK(9001) "
                "DIRICHLET_AD_REWARD_VERIFY(true,10,gold) DIRICHLET_AD_REWARD_CLOSE(9001)",
                "[taptap] ad released true",
                "[taptap] all steps done"]
    positions = []
    at = 0
    for e in expected:
        p = log.find(e, at)
        positions.append(p)
        if p >= 0:
            at = p
    assert all(p >= 0 for p in positions), list(zip(expected, positions))
    assert log.count("[TapTapIAP] 初始化成功，请求 4 个商品，拉到 4 个") == 1, log
    assert "当前渠道无 TapTap IAP，跳过" not in log, log
    assert TOKEN not in log, "the client token reached the log"
    assert "E2E-RECEIPT" not in log
    assert "[exception]" not in log and "failed:" not in log
print("client taptap end to end: ok")
