#!/bin/sh
# The whole game from a fresh data folder, played by one finger (tests/app/whole-game.json, which
# every seven seconds catches, taps the middle perk card, Collect on either end screen, the upgrade
# tab, the health upgrade, the home tab and Play): the splash, the content download, the main menu,
# level 0 won, back in the menu, level 1 won, an upgrade bought, level 2 started. The trace and the
# save file show each step.
# usage: whole-game.sh EXECUTABLE SCRIPT
set -eu
exe=$1
script=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$exe" --headless --seed 5 --seconds 125 --data-dir "$dir/data" --touch-script "$script" --trace "$dir/trace.jsonl"
python3 - "$dir/trace.jsonl" "$dir/data/GameDatas/GameData.json" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
steps = []
for e in events:
    if e["event"] == "scene" and e["state"] == "activated" and e["name"] != "Untitled":
        steps.append(e["name"])
    elif e["event"] == "outcome":
        steps.append("level %d %s" % (e["level"], e["result"]))
    elif e["event"] == "upgrade":
        steps.append("upgrade")
want = ["Splash", "AssetLoader", "Startup", "MainMenu", "Gameplay", "level 0 won", "MainMenu", "Gameplay",
        "level 1 won", "MainMenu", "upgrade", "Gameplay"]
it = iter(steps)
missing = [w for w in want if not any(s == w for s in it)]
if missing:
    sys.exit("the game did not go through %s in order; it went: %s" % (missing, steps))
save = json.load(open(sys.argv[2]))
progress = save["<PlayerProgressData>k__BackingField"]
opened = sorted(i["Level"] for i in progress["LevelInfos"] if i["IsOpen"])
levels = {u["UpgradeType"]: u["UpgradeLevel"] for u in save["<PlayerUpgradeData>k__BackingField"]["upgrades"]}
if progress["Level"] != 2 or opened[:3] != [0, 1, 2] or max(levels.values()) < 1:
    sys.exit("the save does not hold the levels won and the upgrade bought: %s" % json.dumps(save))
print("whole game: " + " -> ".join(steps))
PY
